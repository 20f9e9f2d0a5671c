#pragma once
// "Привязка": the calibration of the loaded run in a window of its own. The
// true kilometre of the place of marker A or B is typed beside it and set,
// the points are listed and can be removed one by one or all at once, and
// the calibration file is loaded and saved. Every change gives the window's
// view its new true kilometre at once (CalibrationChanged); a change the
// points refuse (a point twice, out of order, outside the run) is reported
// and leaves them as they were.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "analysis/CalibrationFile.h"
#include "app/MarkerPair.h"
#include "app/TOpenDialog.h"
#include "data/Arith.h"
#include "data/Run.h"
#include "grid/Calibration.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lenta {

// What the window reads of the main window when it changes the points.
struct CalibrationSource {
  std::function<std::shared_ptr<const Run>()> CurrentRun;
  // The place of a marker (a recorded distance), none when it is not set.
  std::function<std::optional<Extended>(Marker)> MarkerPlace;
  // The view's counting direction, that of a single point.
  std::function<bool()> CountsUp;
};

class CalibrationWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit CalibrationWindow(CalibrationSource source, QWidget* parent = nullptr);
  ~CalibrationWindow() override;

  QTableWidget* Table;
  QLineEdit* KmA;
  QLineEdit* KmB;
  QPushButton* SetA;
  QPushButton* SetB;
  QPushButton* RemoveButton;
  QPushButton* ClearButton;
  QPushButton* LoadButton;
  QPushButton* SaveButton;
  TOpenDialog LoadDialog;
  // Asks for the file to save to, empty for none; the toolkit's save dialog
  // unless replaced, so that tests answer it.
  std::function<QString(QWidget* parent)> SaveDialogRunner;

  const CalibrationTable& Points() const { return table_; }
  std::shared_ptr<const Calibration> TrueKm() const { return trueKm_; }

  // Ties the marker's place to the kilometre in its edit (a point or a
  // comma). Throws Error for an unset marker or a text that is no
  // kilometre, or one the points refuse.
  void SetMarkerKm(Marker marker);
  void RemoveSelected();
  void Clear();
  // Takes points at recorded distances, as a review keeps them; throws
  // Error, changing nothing, when the run refuses them.
  void SetPoints(const std::vector<CalibrationPoint>& points);
  // Reads a calibration file for the current run; throws FileError and
  // keeps the points as they were.
  void LoadFile(const QString& fileName);
  // Writes the points as a calibration file; throws FileError.
  void SaveFile(const QString& fileName);
  // A new run was loaded: the points, which were places of the one before,
  // are dropped without a change signal (the main window clears its view).
  void RunReplaced();

 signals:
  // The true kilometre of the points, none when there are none.
  void CalibrationChanged(std::shared_ptr<const Calibration> trueKm);

 private:
  // Takes `table` as the points when the current run accepts them, and
  // tells the view; throws Error and changes nothing otherwise.
  void Apply(CalibrationTable table);
  void ShowPoints();
  template <class Command>
  void Perform(Command&& command);

  CalibrationSource source_;
  CalibrationTable table_;
  std::shared_ptr<const Calibration> trueKm_;
};

}  // namespace lenta
