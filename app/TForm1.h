#pragma once
// The one window of the viewer: its controls, their wiring and the commands
// that load a run and change the view.
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "analysis/Events.h"
#include "app/ChartImage.h"
#include "app/TOpenDialog.h"
#include "app/TScrollBar.h"
#include "chart/Readout.h"
#include "data/RunState.h"

class QCheckBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMimeData;
class QPrintPreviewDialog;
class QPrinter;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lenta {

class EventsWindow;

class TForm1 final : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The loaded run and the view settings, read and written by the commands.
  RunState State;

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
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QCheckBox* CheckBox1;
  TScrollBar* ScrollBar1;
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
  // announces the event with EventChosen.
  void ShowEvent(float startMetres, float endMetres);
  // The crosshair: the chart at the scroll offset with a white cross
  // through (X, Y).
  void Image1MouseMove(int32_t X, int32_t Y);
  void ScrollBar1Change();
  // The part of Open after its dialog: load the file, set the scroll range,
  // draw at 0. A dropped file is opened through it too.
  void OpenRecording(const QString& fileName);

  // "Печать...": the print preview of the run's pages at
  // PrintHundredthsPerKm hundredths of a millimetre per kilometre, which the
  // preview's field changes.
  void Button6Click();
  int32_t PrintHundredthsPerKm = 1000;
  // Paints the pages on the printer, at its paper, as lenta-cli print
  // lays them out; returns the number of pages.
  int64_t PaintPages(QPrinter& printer);
  // Replaces the dialog's exec, so that tests look at it without a window.
  std::function<void(QPrintPreviewDialog& dialog)> PreviewRunner;

  // Ctrl+S: the view as the last complete redraw left it, without the
  // crosshair, as PNG, PDF or SVG by the file's extension (PNG for any
  // other).
  void SaveViewClick();
  void SaveView(const QString& fileName);
  // Replaces the save dialog: returns the chosen file, empty to cancel.
  std::function<QString(QWidget* parent)> SaveDialogRunner;

  // The values that the readout shows, and showing others.
  TReadout ShownReadout() const;
  void ShowReadout(const TReadout& readout);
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
  // The readout for column X of the image, after the crosshair's redraw.
  void ShowReadoutAt(int32_t X);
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
  // The settings and offset of the last redraw that completed.
  struct TDrawnView {
    std::string ScaleText;
    bool RealTape = false;
    bool CountUp = true;
    int32_t Offset = 0;
  };
  std::optional<TDrawnView> drawnView_;
  std::exception_ptr nestedError_;
};

}  // namespace lenta
