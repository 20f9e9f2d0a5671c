#pragma once
// The one window of the viewer: its controls, their wiring and the commands
// that load a run and change the view.
#include <QWidget>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "analysis/Events.h"
#include "analysis/Measure.h"
#include "analysis/Readout.h"
#include "app/ChartImage.h"
#include "app/MarkerOverlay.h"
#include "app/PrintPreview.h"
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

class CompareRun;
class EventsWindow;

class TForm1 final : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The loaded run, shared with the events window, a saved view and a print
  // while they read it, and the view of it that the commands read and
  // write.
  std::shared_ptr<const Run> CurrentRun = std::make_shared<const Run>();
  View CurrentView;

  TOpenDialog OpenDialog1;
  ChartImage* Image1;
  QPushButton* Button1;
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
  // The readout right of "Реальная лента": captions Label5 to Label10 and
  // their values Label11 to Label16, in the order kilometre, time, speed,
  // auxiliary value, indication code, step value.
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLabel* Label9;
  QLabel* Label10;
  QLabel* Label11;
  QLabel* Label12;
  QLabel* Label13;
  QLabel* Label14;
  QLabel* Label15;
  QLabel* Label16;
  // The events of the loaded run, a window of its own; made on first use.
  EventsWindow* Events = nullptr;
  // "Сравнить...": a second run drawn over the chart.
  CompareRun* Compare = nullptr;
  // The band below "Сдвиг сетки": the go-to edit with its caption Label17,
  // and what lies between the markers, captions Label18 to Label22 over
  // their values Label23 to Label27, in the order distance, time, average,
  // lowest and highest speed.
  QLabel* Label17;
  QLineEdit* Edit3;
  QLabel* Label18;
  QLabel* Label19;
  QLabel* Label20;
  QLabel* Label21;
  QLabel* Label22;
  QLabel* Label23;
  QLabel* Label24;
  QLabel* Label25;
  QLabel* Label26;
  QLabel* Label27;

  // The start values; runs once the controls exist, before the window shows.
  void FormCreate();
  // Paints the whole chart at Offset with the controls' current values.
  void ReDraw(int32_t Offset);
  // Recomputes the kilometre labels and the grid phase from Edit2 and the
  // counting direction.
  void KmInit();
  // ReDraw at the current scroll offset.
  void _ReDraw();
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
  // middle of the image, through the scroll bar as every other move, then
  // announces the event with EventChosen; markers A and B are set to its
  // start and end.
  void ShowEvent(float startMetres, float endMetres);
  // The crosshair: the chart at the scroll offset with a white cross
  // through (X, Y).
  void Image1MouseMove(int32_t X, int32_t Y);
  void ScrollBar1Change();
  // The part of Open after its dialog: load the file, set the scroll range,
  // draw at 0. A dropped file is opened through it too.
  void OpenRecording(const QString& fileName);
  // Opens a file once the event loop runs, as Open does after its dialog:
  // for a dropped file and for one named on the command line.
  void OpenLater(const QString& fileName);

  // The mouse and the keys on the chart. A press and a release of the left
  // button within kClickSlop pixels is a click: it sets marker A, with Shift
  // marker B. Moved further with the button held, the run follows the mouse.
  void Image1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int32_t X, int32_t Y);
  void Image1MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int32_t X, int32_t Y);
  // A mouse movement: a drag step while the left button drags the run,
  // otherwise the crosshair.
  void Image1MouseDrag(int32_t X, int32_t Y);
  // The wheel scrolls 100 pixels a notch; with Ctrl it zooms at X.
  void Image1MouseWheel(QPoint Angle, QPoint Pixels, Qt::KeyboardModifiers Shift, int32_t X, int32_t Y);
  // Arrows, Page Up and Down, Home, End, + and -, Escape. Returns whether
  // the key is one of them.
  bool Image1KeyDown(int Key, Qt::KeyboardModifiers Shift);
  // Go to: Enter in Edit3.
  void Edit3Enter();

  // Zooms by `steps` steps of the scale (positive: finer), keeping the
  // place of the run under column X; nothing beyond the last step.
  void ZoomAt(int32_t X, int steps);
  void SetMarker(Marker marker, Extended place);
  void ClearMarkers();
  // The markers' places along the run, in metres.
  std::optional<Extended> MarkerA() const { return markerA_; }
  std::optional<Extended> MarkerB() const { return markerB_; }
  // The texts of the measurement labels.
  MeasurementText ShownMeasurement() const;

  static constexpr int kClickSlop = 3;

  // "Печать...": the print preview of the run's pages.
  void Button6Click();
  PrintPreview Print;
  // Ctrl+S: the save dialog, then the view saved as a picture.
  void SaveViewClick();
  ViewSaver Saver;
  // What a print and a saved view read of the window, as it stands.
  ViewSnapshot Snapshot() const;

  // How the grid labels kilometres, from the last KmInit.
  const KmCounting& LabelsKm() const { return labelsKm_; }
  // The values that the readout shows, and showing others.
  Readout ShownReadout() const;
  void ShowReadout(const Readout& readout);
  // The one local file that a drag carries, or an empty text when it
  // carries several, a folder or anything else.
  static QString DroppedFile(const QMimeData* data);

 signals:
  // A redraw completed at this offset.
  void ChartDrawn(int32_t Offset);
  // An event was chosen in the events window and the chart scrolled to it:
  // the distances of its first and last samples, metres. Whatever marks
  // places on the chart can take them from here.
  void EventChosen(float startMetres, float endMetres);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void CreateReadout();
  void CreateMeasureBand();
  // The readout for column X of the image, after the crosshair's redraw.
  void ShowReadoutAt(int32_t X);
  // The white cross through (X, Y) over the chart as it stands, and the
  // readout under it.
  void PaintCrosshair(int32_t X, int32_t Y);
  // Runs a change of the view made at the pointer (X, Y). When the change
  // redraws the chart, which wipes the crosshair, the crosshair and its
  // readout are painted again over the new chart (the readout is not
  // cleared first, as for the crosshair's own redraw). Returns whether the
  // change redrew.
  template <class Change>
  bool AtPointer(int32_t X, int32_t Y, Change&& change);
  // How the kilometre grid stands for the readout and the go-to, and the
  // grid of the window's view standing so.
  KmGridView GridView() const;
  KmGrid Grid() const;
  // Sets the scroll bar's position, held to its range; its change handler
  // redraws when the position changes.
  void MoveScrollBarTo(int64_t position);
  // The place that the go-to text names; throws Error when there is none.
  Extended GoToPlace(const std::string& text) const;
  void PaintMarkers(int32_t Offset);
  void ShowMeasurement();
  void WireEvents();
  // Only the checked radio button is a tab stop.
  void UpdateRadioTabStops();
  // Sets the scroll bar's maximum. When that moves the position, the change
  // handler runs inside this call; an error it raises ends the caller too.
  void SetScrollBarMax(int32_t max);
  // Runs a handler as the event loop enters it: an error that ends it is
  // reported, and never leaves through the toolkit.
  template <class Handler>
  void Handle(Handler&& handler);

  bool settingScrollMax_ = false;
  // Set while the crosshair's redraw runs: every other redraw wipes the
  // crosshair, and with it what the readout described.
  bool crosshairRedraw_ = false;
  // The counting direction of the labels in KmPosts, from the last KmInit.
  bool labelsCountUp_ = true;
  // How the labels count kilometres, from the last KmInit: the events list
  // them as the grid labels them.
  KmCounting labelsKm_;
  // Lists the events of the loaded run, where the events window exists.
  void RefreshEvents();
  // Events, the print and Ctrl+S read the run: they wait for one.
  void EnableRunCommands(bool enabled);
  // The file of the loaded run, which a failed Open leaves.
  QString recordingPath_;
  // The settings and offset of the last redraw that completed.
  std::optional<DrawnView> drawnView_;
  std::exception_ptr nestedError_;
  // Redraws begun so far, and whether the last one completed.
  uint64_t redrawsStarted_ = 0;
  bool chartComplete_ = false;
  // The left button's press on the chart, while it is held.
  struct ChartPress {
    bool Held = false;
    bool Dragging = false;  // moved beyond kClickSlop: no click
    int32_t X = 0;
    int32_t Y = 0;
    int Position = 0;  // of the scroll bar at the press
    Qt::KeyboardModifiers Modifiers;
  };
  ChartPress press_;
  // What the wheel has turned that has not yet moved or zoomed the view, so
  // that the small turns of high-resolution wheels add up: for scrolling
  // the angle times the pixels a notch moves, for zooming the angle.
  int wheelScroll_ = 0;
  int wheelZoom_ = 0;
  std::optional<Extended> markerA_;
  std::optional<Extended> markerB_;
  // The last measurement, kept until the markers, the scale or the run
  // change: a long run takes a while to scan.
  struct MeasuredFor {
    Extended A = 0;
    Extended B = 0;
    int32_t Scale = 0;
    uint64_t Run = 0;
    bool operator==(const MeasuredFor&) const = default;
  };
  std::optional<MeasuredFor> measuredFor_;
  MeasurementText measured_;
  uint64_t runsLoaded_ = 0;
};

}  // namespace lenta
