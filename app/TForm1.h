#pragma once
// The one window of the viewer: its controls, their wiring and the commands
// that load a run and change the view.
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analysis/Events.h"
#include "analysis/Measure.h"
#include "analysis/Readout.h"
#include "app/ChartView.h"
#include "app/CompareHost.h"
#include "app/ControlsPause.h"
#include "app/MarkerPair.h"
#include "app/MeasurePanel.h"
#include "app/PrintPreview.h"
#include "app/RecordingDocument.h"
#include "app/ReviewHost.h"
#include "app/ReadoutPanel.h"
#include "app/ScrollBar.h"
#include "app/TOpenDialog.h"
#include "app/ViewSaver.h"
#include "app/ViewSnapshot.h"
#include "chart/View.h"
#include "data/Arith.h"
#include "data/Run.h"

class QCheckBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMimeData;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QShortcut;

namespace lenta {

class CalibrationWindow;
class CompareRun;
class EventsWindow;
class LoadProgressBar;
class RecentRecordings;
class ReviewSession;
class RunLoading;

class TForm1 final : public QWidget, public ReviewHost, public CompareHost {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The open recording: its run, its reading and its review with the
  // review's steps; made before the parts that follow it.
  RecordingDocument* Document = new RecordingDocument(this);
  // The loaded run, the document's, shared with the events window, a saved
  // view and a print while they read it.
  std::shared_ptr<const Run>& CurrentRun = Document->CurrentRun;
  // The chart with the view, the markers and the gestures.
  ChartView* Image1 = new ChartView(this);
  // The chart's view, which the commands read and write.
  View& CurrentView = Image1->CurrentView();

  TOpenDialog OpenDialog1;
  QPushButton* Button1;
  // The recordings opened last, under Open and Refresh.
  RecentRecordings* Recent;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  // "События...": opens the events window.
  QPushButton* Button5;
  // "Печать...": the run on paper at a true scale, with a preview.
  QPushButton* Button6;
  // Ctrl+S: saves the view.
  QShortcut* SaveShortcut;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QCheckBox* CheckBox1;
  ScrollBar* ScrollBar1;
  // The readout right of "Реальная лента".
  ReadoutPanel* CrosshairReadout;
  // The events of the loaded run, a window of its own; made on first use.
  EventsWindow* Events = nullptr;
  // "Привязка...": the calibration of the run in a window of its own.
  QPushButton* CalibrationButton;
  CalibrationWindow* TrueKmWindow = nullptr;
  void CalibrationClick();
  // The calibration of points at recorded distances (none to clear it), as
  // the calibration window takes them: a review opened gives its own.
  void SetCalibrationPoints(const std::vector<CalibrationPoint>& points);
  // Gives the view its true kilometre (none to clear it) and redraws.
  void SetCalibration(std::shared_ptr<const Calibration> trueKm);
  // "Сравнить...": a second run drawn over the chart.
  CompareRun* Compare = nullptr;
  // The band below "Сдвиг сетки": the go-to edit with its caption Label17,
  // and what lies between the markers.
  QLabel* Label17;
  QLineEdit* Edit3;
  MeasurePanel* MarkerMeasure;
  // Open's load, on a thread of its own, and the bar in the band that shows
  // the bytes it has read while it runs (or while the comparison's runs).
  RunLoading* Loading;
  LoadProgressBar* LoadBar;
  // The controls and shortcuts disabled and the busy cursor and the bar
  // shown while a load runs; and then all as before.
  void PauseForLoad(bool paused) override;
  // Whether Open's load or the comparison's runs: another waits.
  bool LoadRunning() const;
  // The busy bar in the band, below "Обновить", while work goes on on a
  // thread of its own with the window's controls in use (the events found,
  // the comparison made anew): it names the latest such work running.
  LoadProgressBar* WorkBar;
  void ShowWork(const QString& what, bool running) override;
  // The review of the open recording: verdicts, remarks, its file, the report.
  ReviewSession* Reviewing = nullptr;

  // The start values; runs once the controls exist, before the window shows.
  void FormCreate();
  // Paints the whole chart at Offset with the controls' current values.
  void ReDraw(int32_t Offset);
  // Recomputes the kilometre labels and the grid phase from Edit2 and the
  // counting direction.
  void KmInit();
  // ReDraw at the view's offset.
  void ReDrawAtScroll() override;
  // Open: choose a recording, load it, set the scroll range, draw at 0.
  void Button1Click();
  // Refresh, also run by ticking or clearing CheckBox1.
  void Button2Click();
  // "<" and ">": move the kilometre grid by one pixel.
  void Button3Click();
  void Button4Click();
  // Opens the events window, or brings it to the front.
  void Button5Click();
  // Scrolls the chart so that the distance startMetres stands at the
  // middle of the image, then announces the event with EventChosen;
  // markers A and B are set to its start and end.
  void ShowEvent(float startMetres, float endMetres);
  // The crosshair: the chart at the view's offset with a white cross
  // through (X, Y).
  void Image1MouseMove(int32_t X, int32_t Y);
  void ScrollBar1Change();
  // The part of Open after its dialog: starts loading the file on a thread
  // of its own, with the window's controls disabled, a busy cursor and the
  // bytes read shown until the load ends; the window paints meanwhile and
  // the former run stays. Then, on the event thread, the loaded run is
  // shown: the scroll range set, the chart drawn at 0 (ShowLoadedRun); or
  // the load's error reported. Refused while a load runs, as the disabled
  // Open button is. A dropped file is opened through it too.
  void OpenRecording(const QString& fileName);
  // Opens a file once the event loop runs, as Open does after its dialog:
  // for a dropped file and for one named on the command line.
  void OpenLater(const QString& fileName);
  // Go to: Enter in Edit3.
  void Edit3Enter();
  // The view of a review just opened, whose scale Edit1 holds: the grid and
  // the scroll range for that scale at once, and the chart with `place` (a
  // marker of the review) at its middle column, or from the run's start
  // without one; never at the offset of the view before, which meant
  // another place at another scale.
  void ShowReviewedView(int32_t scale, std::optional<Extended> place);
  // A review just opened, its settings in the controls, its calibration,
  // markers and view shown, its limits taken.
  void ShowOpenedReview(const Review& review);
  // The view's part of a review: its settings, markers and calibration.
  void SaveViewTo(Review& review) const;
  void RestoreViewFrom(const Review& review);
  void SaveParts(Review& review) const override;

  // Zooms by `steps` steps of the scale (positive: finer), keeping the
  // place of the run under column X; nothing beyond the last step. Returns
  // whether the scale changed.
  bool ZoomAt(int32_t X, int steps);
  // The markers of the chart, set and read here for the events window.
  void SetMarker(Marker marker, Extended place) { Image1->SetMarker(marker, place); }
  std::optional<Extended> MarkerA() const { return Image1->Markers().A(); }
  std::optional<Extended> MarkerB() const { return Image1->Markers().B(); }
  // How the grid labels kilometres, from the last KmInit.
  const KmCounting& LabelsKm() const override { return labelsKm_; }
  // What the readout and the measurement show.
  Readout ShownReadout() const;
  MeasurementText ShownMeasurement() const;

  // "Печать...": the print preview of the run's pages.
  void Button6Click();
  PrintPreview Print;
  // Ctrl+S: the save dialog, then the view saved as a picture.
  void SaveViewClick();
  ViewSaver Saver;
  // What a print and a saved view read of the window, as it stands.
  ViewSnapshot Snapshot() const override;

  // What the review and the comparison read of the window and do in it.
  QWidget& HostWindow() override { return *this; }
  ChartView& Chart() override { return *Image1; }
  const View& ShownView() const override { return CurrentView; }
  QWidget* ReviewTabBefore() override;
  std::optional<QString> ChosenLimitsFile() const override;
  QWidget* CompareTabBefore() override;
  LoadProgressBar& Bar() override { return *LoadBar; }
  const TOpenDialog& RecordingDialog() const override { return OpenDialog1; }
  bool MainLoadRunning() const override;
  bool RunCommandsEnabled() const override;

  // The one local file that a drag carries, or an empty text when it
  // carries several, a folder or anything else.
  static QString DroppedFile(const QMimeData* data);

 signals:
  // A redraw completed at this offset.
  void ChartDrawn(int32_t Offset);
  // The load that OpenRecording started has ended, loaded or failed, and
  // what follows it has run: the chart drawn or the error reported.
  void LoadEnded();
  // An event was chosen in the events window and the chart scrolled to it:
  // the distances of its first and last samples, metres. Whatever marks
  // places on the chart can take them from here.
  void EventChosen(float startMetres, float endMetres);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The calibration window, made hidden on first use.
  void MakeCalibrationWindow();
  void CreateControls();
  void CreateGoTo();
  // The readout for column X of the image, or none.
  void ShowReadoutAt(std::optional<int32_t> X);
  void ShowMeasurement();
  void CreateLoading();
  QStringList works_;
  // What Open does once its load has ended, its error reported; then
  // LoadEnded.
  void ShowLoadedRun();
  // How the kilometre grid stands for the readout and the go-to, and the
  // grid of the window's view standing so.
  KmGridView GridView() const;
  KmGrid Grid() const;
  // The place that the go-to text names; throws Error when there is none.
  Extended GoToPlace(const std::string& text) const;
  // Where the loaded run goes, for a go-to that it refuses.
  std::string RunRangeText() const;
  void WireEvents();
  // The document's parts shown in the window: the title, the calibration
  // after an undo, the events' review and thresholds.
  void WireDocument();
  // Start km gives way to a calibration, which counts the kilometres.
  void ShowStartGoverned();
  // Only the checked radio button is a tab stop.
  void UpdateRadioTabStops();
  // Runs a handler as the event loop enters it: an error that ends it is
  // reported, and never leaves through the toolkit.
  template <class Handler>
  void Handle(Handler&& handler);

  // The counting direction of the labels in KmPosts, from the last KmInit.
  bool labelsCountUp_ = true;
  // How the labels count kilometres, from the last KmInit: the events list
  // them as the grid labels them.
  KmCounting labelsKm_;
  // Lists the events of the loaded run, where the events window exists.
  void RefreshEvents();
  // Events, the print and Ctrl+S read the run: they wait for one.
  void EnableRunCommands(bool enabled);
  // The settings and offset of the last redraw that completed.
  std::optional<DrawnView> drawnView_;
  std::optional<ControlsPause> loadPause_;
  // The markers, the view's settings and the offset as they stand, for a
  // step of them; the step pushed, and the chart as a step of them leaves it.
  RecordingDocument::ChartPlace PlaceNow() const;
  void PushPlace(const std::function<void()>& push);
  void ShowPlace(int parts);
  bool pushingPlace_ = false;
  bool showingReview_ = false;
};

}  // namespace lenta
