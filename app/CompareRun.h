#pragma once
// The window's comparison run: "Сравнить..." opens a second recording with
// its own start kilometre and direction, and its own calibration, whose
// speed trace is then laid over every chart the window draws; a second
// press removes it. The recording loads on a thread of its own, as Open's
// does. When the main run or its kilometres change, the comparison is made
// anew on a thread too, the band's busy bar saying so, the trace drawn again
// once it is ready. A title on the chart names the file and carries what
// the comparison reads under the crosshair and between the markers.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analysis/Compare.h"
#include "analysis/Events.h"
#include "scale/KmInit.h"
#include "data/Run.h"

class QLabel;
class QPushButton;

namespace lenta {

class BackgroundWork;
class CompareHost;
class RecordingDocument;
class RunLoading;

// What the comparison dialog asks.
struct CompareChoice {
  QString FileName;
  std::string StartText{kDefaultStartKm};
  bool CountUp = true;
  QString CalibrationFile;  // the other run's calibration; empty for none
};

class CompareRun final : public QObject {
  Q_OBJECT

 public:
  // Adds the button and the title to the host's band and chart.
  CompareRun(CompareHost& host, RecordingDocument& document);
  ~CompareRun() override;

  // "Сравнить...": with no comparison, the file dialog and then the start
  // kilometre, direction and calibration file, prefilled from the main
  // run's; when the main run is calibrated and the other is not, it says
  // so and asks before comparing. With a comparison, it is removed.
  void ButtonClick();
  // Starts comparing the chosen recording: it loads, with its calibration
  // resolved and the runs' kilometres matched, on a thread of its own while
  // the window's controls wait and the band's bar shows the bytes read, as
  // Open's load does; then the comparison is drawn, or the error reported
  // and the comparison left as it was (runs with no kilometre in common are
  // refused), and Loaded follows. A start kilometre that is none throws
  // Error at once. False, and nothing started, while a load runs.
  bool Open(const CompareChoice& choice);
  bool Loading() const;
  // Removes the comparison and redraws.
  void Remove();

  // After each redraw: the button follows the run's commands, and the
  // other run's speed trace is drawn over the chart.
  void AfterRedraw(int32_t Offset);
  // After the crosshair's readout: the comparison at its column, or none.
  void CrosshairAt(std::optional<int32_t> X);

  bool Active() const { return other_ != nullptr; }
  // Whether the comparison is being made anew for the main run and its
  // kilometres as they are now; its trace and readout wait meanwhile.
  bool Rebuilding() const;
  // Runs of fewer samples than this, the two together, are compared anew
  // at once.
  static constexpr int64_t kInlineSamples = 200'000;
  int64_t InlineSamples = kInlineSamples;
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

  // Replace the dialogs in tests: the choice made from the proposed one
  // (none to cancel), and the answer to the warning that only the main run
  // is calibrated (true to compare all the same).
  std::function<std::optional<CompareChoice>(const CompareChoice& proposed)> AskChoice;
  std::function<bool(const QString& warning)> ConfirmUncalibrated;

 signals:
  // The load that Open started has ended, and the comparison is drawn or
  // its error reported.
  void Loaded();
  // The comparison made anew on its thread is drawn.
  void Rebuilt();

 private:
  struct Prepared;
  struct Rebuild;
  // On the event thread once the load has ended.
  void ShowLoaded();
  void ChartDrawn(int32_t Offset);
  // The tables and the alignment for the form's run and kilometres, made
  // anew when either has changed: at once for short runs, else on the
  // thread. Whether they are ready.
  bool Prepare();
  // The comparison made anew taken as the one drawn, or its failure thrown.
  void TakeRebuilt(Rebuild& rebuild);
  // Once the thread has made it, the comparison made anew is drawn.
  void ShowRebuilt();
  // The comparison being made anew is no longer wanted.
  void StopRebuild();
  void ShowTitle();
  template <class Handler>
  void Handle(Handler&& handler);

  CompareHost& host_;
  // The main run and how it is read.
  RecordingDocument& document_;
  RunLoading* loading_;
  // The comparison being loaded: its choice and what the load's thread
  // prepares for it.
  CompareChoice loadingChoice_;
  std::shared_ptr<Prepared> prepared_;
  std::shared_ptr<const Run> other_;
  QString fileName_;
  KmCounting otherKm_;
  // The main run and kilometres the prepared tables are for.
  std::shared_ptr<const Run> mainRun_;
  std::optional<KmCounting> mainKm_;
  std::optional<Run> aligned_;
  std::optional<PassageTable> mainTable_;
  // Shared with the thread that makes the comparison anew.
  std::shared_ptr<const PassageTable> otherTable_;
  BackgroundWork* rebuild_;
  std::shared_ptr<Rebuild> rebuilding_;
  std::optional<double> k0_;
  QString caption_;
  QString readoutLine_;
  QString measureLine_;
};

}  // namespace lenta
