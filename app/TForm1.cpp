#include "app/TForm1.h"

#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalBlocker>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "analysis/Place.h"
#include "app/CompareRun.h"
#include "app/ErrorReporter.h"
#include "app/CalibrationWindow.h"
#include "app/EventsWindow.h"
#include "app/RecentRecordings.h"
#include "app/ReviewSession.h"
#include "app/RunLoading.h"
#include "app/WindowFont.h"
#include "app/WindowMessages.h"
#include "chart/ReDraw.h"
#include "data/Arith.h"
#include "data/NumberReading.h"
#include "data/ScrollRange.h"
#include "scale/KmInit.h"

namespace lenta {

namespace {

constexpr int kClientWidth = 1000;
constexpr int kClientHeight = 723;
constexpr QPoint kWindowPosition{74, 14};
constexpr int kScrollMinimum = -10;
constexpr int kScrollCreatedMaximum = 100;

struct ControlPlace {
  int Left, Top, Width, Height;
};

constexpr ControlPlace kImage1{8, 8, kChartWidth, kChartHeight};
constexpr ControlPlace kScrollBar1{8, 608, kChartWidth, 17};
constexpr ControlPlace kButton1{8, 632, 75, 25};
constexpr ControlPlace kButton2{8, 664, 75, 25};
constexpr ControlPlace kLabel1{88, 634, 120, 13};
constexpr ControlPlace kEdit1{216, 632, 57, 21};
constexpr ControlPlace kLabel2{88, 666, 105, 13};
constexpr ControlPlace kEdit2{216, 664, 57, 21};
constexpr ControlPlace kLabel3{88, 698, 98, 13};
constexpr ControlPlace kRadioButton1{192, 688, 81, 17};
constexpr ControlPlace kRadioButton2{192, 704, 81, 17};
constexpr ControlPlace kLabel4{288, 636, 65, 13};
constexpr ControlPlace kButton3{400, 632, 33, 25};
constexpr ControlPlace kButton4{440, 632, 33, 25};
constexpr ControlPlace kCheckBox1{568, 634, 113, 17};
// In the free band below "Сдвиг сетки".
constexpr ControlPlace kButton5{520, 664, 77, 25};
constexpr ControlPlace kButton6{603, 664, 77, 25};
// Below Refresh, left of "Счет километража:".
constexpr ControlPlace kRecent{8, 696, 75, 21};
// Right of the grid shift buttons.
constexpr ControlPlace kCalibrationButton{478, 632, 85, 25};

// The readout in the free band right of the check box, on the rows of the
// labels left of it.
constexpr QPoint kReadoutPlace{690, 634};

// The drop actions a dropped file is taken with: the file is only read, so
// the source never removes it.
Qt::DropAction OpenAction(Qt::DropActions possible) {
  if (possible & Qt::CopyAction) return Qt::CopyAction;
  if (possible & Qt::LinkAction) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

void Place(QWidget* widget, const ControlPlace& place) { widget->setGeometry(place.Left, place.Top, place.Width, place.Height); }

// A label is as wide as its caption needs, and at least as laid out.
void PlaceLabel(QLabel* label, const ControlPlace& place) {
  label->setGeometry(place.Left, place.Top, std::max(place.Width, label->sizeHint().width()), place.Height);
}

}  // namespace

template <class Handler>
void TForm1::Handle(Handler&& handler) {
  try {
    handler();
  } catch (...) {
    ReportCurrentException();
  }
}

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  CreateControls();
  WireEvents();
  CreateLoading();
  WireDocument();
  Compare = new CompareRun(*this, *Document);
  connect(this, &TForm1::ChartDrawn, Compare, &CompareRun::AfterRedraw);
  Handle([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

QWidget* TForm1::ReviewTabBefore() { return Edit3; }

QWidget* TForm1::CompareTabBefore() { return CalibrationButton; }

std::optional<QString> TForm1::ChosenLimitsFile() const {
  if (Events == nullptr) return std::nullopt;
  return Events->LimitsFile();
}

bool TForm1::MainLoadRunning() const { return Loading->Running(); }

bool TForm1::RunCommandsEnabled() const { return Button5->isEnabled(); }

void TForm1::CreateControls() {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Расшифровка"));
  setFont(WindowFont());
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
  setFixedSize(kClientWidth, kClientHeight);
  move(kWindowPosition);

  // Created after the image (the first member) so that the scroll bar lies
  // over the image's bottom row, as laid out.
  ScrollBar1 = new ScrollBar(Qt::Horizontal, this);
  Button1 = new QPushButton(QStringLiteral("Открыть..."), this);
  Button2 = new QPushButton(QStringLiteral("Обновить"), this);
  Label1 = new QLabel(QStringLiteral("Масштаб по X (м/пикс):"), this);
  Edit1 = new QLineEdit(QStringLiteral("25"), this);
  Label2 = new QLabel(QStringLiteral("Начало отсчета (км):"), this);
  Edit2 = new QLineEdit(QString::fromUtf8(kDefaultStartKm.data(), static_cast<qsizetype>(kDefaultStartKm.size())), this);
  Label3 = new QLabel(QStringLiteral("Счет километража:"), this);
  RadioButton1 = new QRadioButton(QStringLiteral("Возрастает"), this);
  RadioButton2 = new QRadioButton(QStringLiteral("Убывает"), this);
  Label4 = new QLabel(QStringLiteral("Сдвиг сетки:"), this);
  Button3 = new QPushButton(QStringLiteral("<"), this);
  Button4 = new QPushButton(QStringLiteral(">"), this);
  CheckBox1 = new QCheckBox(QStringLiteral("Реальная лента"), this);
  Button5 = new QPushButton(QStringLiteral("События..."), this);
  Button6 = new QPushButton(QStringLiteral("Печать..."), this);
  CalibrationButton = new QPushButton(QStringLiteral("Привязка..."), this);
  Recent = new RecentRecordings(this);

  Place(Image1, kImage1);
  Place(ScrollBar1, kScrollBar1);
  Place(Button1, kButton1);
  Place(Button2, kButton2);
  PlaceLabel(Label1, kLabel1);
  Place(Edit1, kEdit1);
  PlaceLabel(Label2, kLabel2);
  Place(Edit2, kEdit2);
  PlaceLabel(Label3, kLabel3);
  Place(RadioButton1, kRadioButton1);
  Place(RadioButton2, kRadioButton2);
  PlaceLabel(Label4, kLabel4);
  Place(Button3, kButton3);
  Place(Button4, kButton4);
  Place(CheckBox1, kCheckBox1);
  Place(Button5, kButton5);
  Place(Button6, kButton6);
  Place(CalibrationButton, kCalibrationButton);
  Place(Recent, kRecent);

  for (QLabel* label : {Label1, Label2, Label3, Label4}) label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  CrosshairReadout = new ReadoutPanel(this);
  CrosshairReadout->move(kReadoutPlace);
  CreateGoTo();
  // A file dropped anywhere on the window opens it, the edits included,
  // which would otherwise take the file's name as text.
  setAcceptDrops(true);
  Edit1->setAcceptDrops(false);
  Edit2->setAcceptDrops(false);
  Edit3->setAcceptDrops(false);
  for (QPushButton* button : {Button1, Button2, Button3, Button4, Button5, Button6, CalibrationButton}) {
    button->setAutoDefault(false);
  }

  ScrollBar1->setSingleStep(1);
  ScrollBar1->setPageStep(1);
  ScrollBar1->setFocusPolicy(Qt::StrongFocus);
  Image1->SetScrollMaximum(kScrollCreatedMaximum);
  Image1->MirrorTo(ScrollBar1);
  Image1->setFocusPolicy(Qt::StrongFocus);

  // The controls of the layout in their order, then the later ones.
  QWidget* const tabOrder[] = {Button1,      Recent,     Button2,    Button3,   Button4, Edit2, RadioButton1, RadioButton2,
                               Edit1,        CheckBox1,  ScrollBar1, Button5, Button6, CalibrationButton,
                               Edit3,        Image1};
  for (size_t i = 0; i + 1 < std::size(tabOrder); ++i) setTabOrder(tabOrder[i], tabOrder[i + 1]);
  UpdateRadioTabStops();
  Button1->setFocus();
  SaveShortcut = new QShortcut(QKeySequence::Save, this);
  EnableRunCommands(false);
  Reviewing = new ReviewSession(*this, *Document);
  connect(this, &TForm1::LoadEnded, Reviewing, &ReviewSession::StartForLoadedRun);
  Reviewing->ShowOpened = [this](const Review& review) { ShowOpenedReview(review); };
}

void TForm1::EnableRunCommands(bool enabled) {
  Button5->setEnabled(enabled);
  Button6->setEnabled(enabled);
  SaveShortcut->setEnabled(enabled);
}

void TForm1::WireEvents() {
  connect(Button1, &QPushButton::clicked, this, [this] { Handle([this] { Button1Click(); }); });
  connect(Recent, &RecentRecordings::Chosen, this, [this](const QString& path) {
    Handle([this, &path] {
      OpenDialog1.FileName = path;
      OpenRecording(path);
    });
  });
  connect(Button2, &QPushButton::clicked, this, [this] { Handle([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { Handle([this] { Button3Click(); }); });
  connect(Button4, &QPushButton::clicked, this, [this] { Handle([this] { Button4Click(); }); });
  connect(Button5, &QPushButton::clicked, this, [this] { Handle([this] { Button5Click(); }); });
  // A click of the check box, by mouse or keyboard, runs Refresh with the
  // new state already in place.
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { Handle([this] { Button2Click(); }); });
  connect(Button6, &QPushButton::clicked, this, [this] { Handle([this] { Button6Click(); }); });
  connect(SaveShortcut, &QShortcut::activated, this, [this] { Handle([this] { SaveViewClick(); }); });
  connect(CalibrationButton, &QPushButton::clicked, this, [this] { Handle([this] { CalibrationClick(); }); });
  // Runs on every change of the position, also when setting the maximum
  // moves it, and then inside that call.
  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { Handle([this] { ScrollBar1Change(); }); });
  auto* goTo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this);
  connect(goTo, &QShortcut::activated, this, [this] {
    Edit3->setFocus(Qt::ShortcutFocusReason);
    Edit3->selectAll();
  });
  Image1->Redraw = [this] { ReDrawAtScroll(); };
  Image1->ReadOut = [this](std::optional<int32_t> column) { ShowReadoutAt(column); };
  Image1->Zoom = [this](int32_t x, int steps) { return ZoomAt(x, steps); };
  Image1->MarkersChanged = [this] { ShowMeasurement(); };
  connect(Edit3, &QLineEdit::returnPressed, this, [this] { Handle([this] { Edit3Enter(); }); });
  connect(RadioButton1, &QRadioButton::toggled, this, [this] { UpdateRadioTabStops(); });
  connect(RadioButton2, &QRadioButton::toggled, this, [this] { UpdateRadioTabStops(); });
}

void TForm1::WireDocument() {
  connect(Document, &RecordingDocument::CleanChanged, this, [this](bool clean) { setWindowModified(!clean); });
  connect(Document, &RecordingDocument::ReviewChanged, this, [this](int parts) {
    if (Events == nullptr) return;
    if (parts & RecordingDocument::Verdicts) Events->ReviewEdited();
    Events->SetThresholds(Document->Reading.Thresholds);
  });
  // An undone or redone calibration gives the calibration window its points
  // back, which then give the view its true kilometre.
  connect(Document, &RecordingDocument::StepApplied, this, [this](int parts) {
    if (parts & RecordingDocument::CalibrationPoints) Handle([this] { SetCalibrationPoints(Document->Review().Calibration); });
    if (parts & (RecordingDocument::Markers | RecordingDocument::Settings)) Handle([this, parts] { ShowPlace(parts); });
    if ((parts & RecordingDocument::Limits) && Events != nullptr) {
      Handle([this] { Events->ShowLimits(QFile::decodeName(Document->Review().LimitsFile.c_str())); });
    }
  });
}

void TForm1::ShowOpenedReview(const Review& review) {
  RestoreViewFrom(review);
  // Last: a limits file that cannot be read is reported with the review open.
  if (Events != nullptr) Events->RestoreFrom(review);
}

void TForm1::SaveParts(Review& review) const {
  SaveViewTo(review);
  // The events of the verdicts are found again with the events window's limits.
  if (Events != nullptr) Events->SaveTo(review);
}

void TForm1::SaveViewTo(Review& review) const {
  const ViewSnapshot view = Snapshot();
  review.View.Scale = view.CurrentView.Scale;
  review.View.StartKm = view.StartKmText;
  review.View.CountUp = view.CountUp;
  review.View.RealTape = view.RealTape;
  review.MarkerA = view.MarkerA;
  review.MarkerB = view.MarkerB;
  review.Calibration.clear();
  if (view.CurrentView.TrueKm) review.Calibration = view.CurrentView.TrueKm->Points();
}

void TForm1::RestoreViewFrom(const Review& review) {
  // The view the review was made in, then the markers over it; the box's
  // Обновить is part of the opening, no step of it.
  showingReview_ = true;
  const auto shown = qScopeGuard([this] { showingReview_ = false; });
  Edit1->setText(QString::number(review.View.Scale));
  Edit2->setText(QString::fromStdString(review.View.StartKm));
  (review.View.CountUp ? RadioButton1 : RadioButton2)->setChecked(true);
  CheckBox1->setChecked(review.View.RealTape);
  SetCalibrationPoints(review.Calibration);
  Image1->Markers().Clear();
  if (review.MarkerA) Image1->Markers().Set(Marker::A, *review.MarkerA);
  if (review.MarkerB) Image1->Markers().Set(Marker::B, *review.MarkerB);
  ShowReviewedView(review.View.Scale, review.MarkerA ? review.MarkerA : review.MarkerB);
}

void TForm1::ShowStartGoverned() {
  const bool governed = CurrentView.TrueKm != nullptr;
  Edit2->setEnabled(!governed);
  Label2->setEnabled(!governed);
  const QString why = governed ? QStringLiteral("Километры задаёт привязка (Привязка...): начало отсчета не действует")
                               : QString();
  Edit2->setToolTip(why);
  Label2->setToolTip(why);
}

void TForm1::UpdateRadioTabStops() {
  const bool noneChecked = !RadioButton1->isChecked() && !RadioButton2->isChecked();
  for (QRadioButton* button : {RadioButton1, RadioButton2}) {
    const bool tabStop = button->isChecked() || (noneChecked && button == RadioButton1);
    button->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

void TForm1::FormCreate() {
  Image1->SetScrollMinimum(kScrollMinimum);
  CurrentView.Scale = kStartScale;
  CurrentView.ScrollOffset = 0;
  RadioButton1->setChecked(true);
  KmInit();
  // The chart's bitmap comes into being here, white; nothing is drawn yet.
  Image1->Canvas();
}

void TForm1::ReDraw(int32_t Offset) {
  if (!Image1->RedrawBegins()) CrosshairReadout->Show(EmptyReadout());
  // The scale edit is read at every redraw, and the scale is stored before
  // anything is drawn, so that a redraw that fails on the way leaves it for
  // the grid phase and the scroll range.
  DrawnView view{ReadScale(Edit1->text().toStdString()), CheckBox1->isChecked(), RadioButton1->isChecked(), Offset};
  const ViewSettings settings{view.Scale, view.RealTape, view.CountUp};
  CurrentView.Scale = view.Scale;
  lenta::ReDraw(*CurrentRun, CurrentView, Image1->Canvas(), settings, Offset);
  drawnView_ = std::move(view);
  Image1->PaintOverlay(Offset);
  if (Reviewing) Reviewing->PaintRemarks(Image1->Canvas(), Offset, CurrentView.Scale);
  // The sample under a marker depends on the scale just read.
  ShowMeasurement();
  emit ChartDrawn(Offset);
}

void TForm1::KmInit() {
  const std::string startText = Edit2->text().toStdString();
  const bool countUp = RadioButton1->isChecked();
  lenta::KmInitView(CurrentView, CurrentView.Scale, startText, countUp);
  labelsCountUp_ = countUp;
  // KmInit has read the same start in single precision, so this cannot fail.
  labelsKm_ = KmCountingOf(startText, countUp);
  labelsKm_.TrueKm = CurrentView.TrueKm;
  Document->Reading.SetStartKm(startText, {Origin::Kind::Field, "Начало отсчета (км):"});
  Document->Reading.SetCountUp(countUp, {Origin::Kind::Field, "Счет километража:"});
  RefreshEvents();
}

void TForm1::ReDrawAtScroll() { ReDraw(CurrentView.ScrollOffset); }

void TForm1::Button1Click() {
  OpenDialog1.Filter = QString::fromUtf8(kRecordingFilter);
  OpenDialog1.FilterIndex = kRecordingFilterIndex;
  if (!OpenDialog1.Execute(this)) return;
  OpenRecording(OpenDialog1.FileName);
}

void TForm1::OpenRecording(const QString& fileName) {
  // The review's unsaved verdicts and remarks belong to the run shown.
  if (LoadRunning() || (Reviewing != nullptr && !Reviewing->MayOpenAnother())) return;
  if (!Loading->Start(fileName)) return;
  PauseForLoad(true);
}

void TForm1::ShowLoadedRun() {
  Handle([this] {
    PauseForLoad(false);
    std::shared_ptr<const lenta::Run> run;
    try {
      run = Loading->TakeRun();
    } catch (const Error& error) {
      throw FileError(error, Loading->FileName());
    }
    CurrentRun = std::move(run);
    Document->RecordingPath = Loading->FileName();
    Recent->Add(Document->RecordingPath);
    setWindowTitle(Document->Title());
    EnableRunCommands(true);
    // A calibration's places were those of the run before.
    SetTrueKm(CurrentView, nullptr);
    labelsKm_.TrueKm = nullptr;
    Document->Reading.TrueKm = nullptr;
    ShowStartGoverned();
    if (TrueKmWindow != nullptr) TrueKmWindow->RunReplaced();
    RefreshEvents();
    Image1->Markers().Clear();
    ShowMeasurement();
    // A position beyond the new maximum moves to it, with its own redraw.
    Image1->SetScrollMaximum(ScrollRangeMax(CurrentRun->LastDistance(), CurrentView.Scale, Image1->width()));
    ReDraw(0);
  });
  emit LoadEnded();
}

void TForm1::Button2Click() {
  const RecordingDocument::ChartPlace before = PlaceNow();
  KmInit();
  const int32_t S = ReadScale(Edit1->text().toStdString());
  Image1->SetScrollMaximum(ScrollRangeMax(CurrentRun->LastDistance(), S, Image1->width()));
  ReDraw(CurrentView.ScrollOffset);
  if (!showingReview_) PushPlace([&] { Document->SetSettings(before, PlaceNow()); });
}

RecordingDocument::ChartPlace TForm1::PlaceNow() const {
  RecordingDocument::ChartPlace place{MarkerA(), MarkerB(), {}, CurrentView.ScrollOffset};
  place.View.Scale = drawnView_ ? drawnView_->Scale : CurrentView.Scale;
  place.View.StartKm = Document->Reading.StartKm;
  place.View.CountUp = labelsCountUp_;
  place.View.RealTape = drawnView_ ? drawnView_->RealTape : CheckBox1->isChecked();
  return place;
}

void TForm1::PushPlace(const std::function<void()>& push) {
  // The step is done already: its first redo has nothing to show anew.
  pushingPlace_ = true;
  push();
  pushingPlace_ = false;
}

void TForm1::ShowPlace(int parts) {
  if (pushingPlace_) return;
  const RecordingDocument::ChartPlace& place = Document->Place();
  if (parts & RecordingDocument::Settings) {
    Edit1->setText(QString::number(place.View.Scale));
    Edit2->setText(QString::fromStdString(place.View.StartKm));
    (place.View.CountUp ? RadioButton1 : RadioButton2)->setChecked(true);
    {
      // Ticking the box runs Обновить, which would make a step of its own.
      const QSignalBlocker blocker(CheckBox1);
      CheckBox1->setChecked(place.View.RealTape);
    }
    KmInit();
  }
  Image1->Markers().Clear();
  if (place.MarkerA) Image1->Markers().Set(Marker::A, *place.MarkerA);
  if (place.MarkerB) Image1->Markers().Set(Marker::B, *place.MarkerB);
  ShowMeasurement();
  Image1->SetView(place.Offset, place.View.Scale,
                  ScrollRangeMax(CurrentRun->LastDistance(), place.View.Scale, Image1->width()));
}

void TForm1::Button3Click() {
  CurrentView.GridShift -= 1.0f;
  ReDraw(CurrentView.ScrollOffset);
}

void TForm1::Button4Click() {
  CurrentView.GridShift += 1.0f;
  ReDraw(CurrentView.ScrollOffset);
}

void TForm1::Button5Click() {
  if (Events == nullptr) {
    Events = new EventsWindow(this);
    connect(Events, &EventsWindow::EventChosen, this, [this](float startMetres, float endMetres) {
      Handle([this, startMetres, endMetres] { ShowEvent(startMetres, endMetres); });
    });
    // The verdicts and comments are the review's, edited in the events window.
    Events->FollowReview(Document->Review());
    connect(Events, &EventsWindow::VerdictEdited, Reviewing, &ReviewSession::SetVerdict);
    connect(Events, &EventsWindow::CommentEdited, Reviewing, &ReviewSession::SetComment);
    // Choosing the limits is a step of the review, which names them.
    connect(Events, &EventsWindow::LimitsChosen, this, [this](const QString& fileName) {
      Document->SetLimitsFile(QFile::encodeName(fileName).toStdString());
    });
    connect(Events, &EventsWindow::SearchingChanged, this,
            [this](bool searching) { ShowWork(QStringLiteral("События…"), searching); });
    for (QAction* action : {Reviewing->UndoAction, Reviewing->RedoAction}) Events->addAction(action);
    RefreshEvents();
    Events->PlaceBeside(*this);
    if (!Document->Reading.LimitsFile.empty()) {
      Handle([this] { Events->TakeLimits(QFile::decodeName(Document->Reading.LimitsFile.c_str())); });
    }
  }
  Events->show();
  Events->raise();
  Events->activateWindow();
}


void TForm1::CalibrationClick() {
  MakeCalibrationWindow();
  TrueKmWindow->show();
  TrueKmWindow->raise();
  TrueKmWindow->activateWindow();
}

void TForm1::SetCalibrationPoints(const std::vector<CalibrationPoint>& points) {
  if (points.empty() && TrueKmWindow == nullptr) return;
  MakeCalibrationWindow();
  TrueKmWindow->SetPoints(points);
}

void TForm1::MakeCalibrationWindow() {
  if (TrueKmWindow == nullptr) {
    TrueKmWindow = new CalibrationWindow(
        {[this] { return CurrentRun; }, [this](Marker m) { return m == Marker::A ? MarkerA() : MarkerB(); },
         [this] { return RadioButton1->isChecked(); }},
        this);
    connect(TrueKmWindow, &CalibrationWindow::CalibrationChanged, this,
            [this](std::shared_ptr<const Calibration> trueKm) {
              Handle([&] {
                // Each change of the points is a step of the review.
                Document->SetCalibration(trueKm ? trueKm->Points() : std::vector<CalibrationPoint>{});
                SetCalibration(std::move(trueKm));
              });
            });
  }
}

void TForm1::SetCalibration(std::shared_ptr<const Calibration> trueKm) {
  SetTrueKm(CurrentView, std::move(trueKm));
  labelsKm_.TrueKm = CurrentView.TrueKm;
  Document->Reading.TrueKm = CurrentView.TrueKm;
  ShowStartGoverned();
  ShowMeasurement();
  RefreshEvents();
  ReDraw(CurrentView.ScrollOffset);
}

void TForm1::RefreshEvents() {
  if (Events == nullptr) return;
  Events->SetThresholds(Document->Reading.Thresholds);
  Events->ShowRun(CurrentRun, labelsKm_, OpenDialog1.FileName);
}

void TForm1::ShowEvent(float startMetres, float endMetres) {
  const RecordingDocument::ChartPlace before = PlaceNow();
  // The markers measure the event: A at its start, B at its end.
  Image1->Markers().Set(Marker::A, startMetres);
  Image1->Markers().Set(Marker::B, endMetres);
  ShowMeasurement();
  // The column of a distance is Offset + Round(d / Scale): the middle
  // column takes the start.
  int64_t offset = CurrentView.ScrollOffset;
  if (CurrentView.Scale != 0) offset = Image1->width() / 2 - Round(Divide(startMetres, CurrentView.Scale));
  Image1->SetView(offset, CurrentView.Scale);
  PushPlace([&] { Document->SetMarkers(before, PlaceNow()); });
  emit EventChosen(startMetres, endMetres);
}

void TForm1::Image1MouseMove(int32_t X, int32_t Y) { Image1->ShowCrosshair(X, Y); }

void TForm1::ShowReadoutAt(std::optional<int32_t> X) {
  // Outside the image the vertical line of the crosshair leaves no mark.
  if (X && (*X < 0 || *X >= Image1->width())) X.reset();
  CrosshairReadout->Show(X ? ReadoutAt(*CurrentRun, Grid(), *X) : EmptyReadout());
  Compare->CrosshairAt(X);
}

KmGridView TForm1::GridView() const {
  return {CurrentView.ScrollOffset, RadioButton1->isChecked(), labelsCountUp_, CurrentView.TrueKm.get()};
}

KmGrid TForm1::Grid() const { return KmGrid(CurrentView, CurrentView.Scale, GridView()); }

Readout TForm1::ShownReadout() const { return CrosshairReadout->Shown(); }

QString TForm1::DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  const QString path = urls.front().toLocalFile();
  if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
  return path;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

// The drag cursor shows whether a drop here would open a file.
void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  const Qt::DropAction action = OpenAction(event->possibleActions());
  if (action == Qt::IgnoreAction || LoadRunning() || DroppedFile(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  event->setDropAction(action);
  event->accept();
}

void TForm1::dropEvent(QDropEvent* event) {
  const Qt::DropAction action = OpenAction(event->possibleActions());
  const QString path = DroppedFile(event->mimeData());
  if (action == Qt::IgnoreAction || path.isEmpty()) {
    event->ignore();
    return;
  }
  event->setDropAction(action);
  event->accept();
  // The file opens once the drop has ended, so that the source of the drag
  // does not wait for the load or for a message box about it.
  OpenLater(path);
}

void TForm1::OpenLater(const QString& fileName) {
  QMetaObject::invokeMethod(
      this,
      [this, fileName] {
        Handle([this, &fileName] {
          OpenDialog1.FileName = fileName;
          OpenRecording(fileName);
        });
      },
      Qt::QueuedConnection);
}

void TForm1::ScrollBar1Change() {
  Image1->SetView(-int64_t{ScrollBar1->value()}, CurrentView.Scale);
}

ViewSnapshot TForm1::Snapshot() const {
  ViewSnapshot view;
  view.CurrentRun = CurrentRun;
  view.CurrentView = CurrentView;
  view.Drawn = drawnView_;
  view.LabelsCountUp = labelsCountUp_;
  view.MarkerA = MarkerA();
  view.MarkerB = MarkerB();
  view.Width = Image1->width();
  view.Height = Image1->height();
  view.RecordingPath = Document->RecordingPath;
  view.StartKmText = Edit2->text().toStdString();
  view.CountUp = RadioButton1->isChecked();
  view.RealTape = CheckBox1->isChecked();
  return view;
}

void TForm1::SaveViewClick() { Saver.SaveClick(Snapshot(), this); }

void TForm1::Button6Click() { Print.Exec(Snapshot(), this); }

}  // namespace lenta
