#pragma once
// The window's comparison run: "Сравнить..." opens a second recording with
// its own start kilometre and direction, whose speed trace is then laid
// over every chart the window draws; a second press removes it. A title on
// the chart names the file and carries what the comparison reads under the
// crosshair and between the markers.
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "analysis/Compare.h"
#include "analysis/Events.h"
#include "data/Run.h"

class QLabel;
class QPushButton;

namespace lenta {

class TForm1;

class CompareRun final : public QObject {
  Q_OBJECT

 public:
  // Adds the button and the title to the form's band and chart.
  explicit CompareRun(TForm1& form);
  ~CompareRun() override;

  // "Сравнить...": with no comparison, the file dialog and then the start
  // kilometre and direction, prefilled from the main run's; with one, it is
  // removed.
  void ButtonClick();
  // Compares the recording `fileName` counted from `startText` up or down,
  // and redraws. Throws Error (FileError for the load) and leaves the
  // comparison as it was; runs with no kilometre in common are refused.
  void Open(const QString& fileName, const std::string& startText, bool countUp);
  // Removes the comparison and redraws.
  void Remove();

  // After the crosshair's readout: the comparison at its column, or none.
  void CrosshairAt(std::optional<int32_t> X);

  bool Active() const { return other_ != nullptr; }
  const QString& FileName() const { return fileName_; }

  QPushButton* Button;
  // The title over the chart: the file compared, and under it the readout
  // and the measurement of the comparison.
  QLabel* Title;
  // The texts of the title's lines: what is compared, the comparison at
  // the crosshair, between the markers (empty when there is nothing).
  const QString& Caption() const { return caption_; }
  const QString& ReadoutLine() const { return readoutLine_; }
  const QString& MeasureLine() const { return measureLine_; }

 private:
  // After each redraw: the other run's speed trace over the chart.
  void ChartDrawn(int32_t Offset);
  // The tables and the alignment for the form's run and kilometres, made
  // anew when either has changed.
  void Prepare();
  void ShowTitle();
  template <class Handler>
  void Handle(Handler&& handler);

  TForm1& form_;
  std::shared_ptr<const Run> other_;
  QString fileName_;
  KmCounting otherKm_;
  // The main run and kilometres the prepared tables are for.
  std::shared_ptr<const Run> mainRun_;
  std::optional<KmCounting> mainKm_;
  std::optional<Run> aligned_;
  std::optional<PassageTable> mainTable_;
  std::optional<PassageTable> otherTable_;
  std::optional<double> k0_;
  QString caption_;
  QString readoutLine_;
  QString measureLine_;
};

}  // namespace lenta
