// The window's ways of moving along the run and measuring it: the mouse,
// the wheel and the keys on the chart, the two markers with the labels of
// what lies between them, and the go-to edit.
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "analysis/GoTo.h"
#include "analysis/Place.h"
#include "analysis/Zoom.h"
#include "app/TForm1.h"
#include "data/Error.h"
#include "data/ScrollRange.h"

namespace lenta {

namespace {

// The wheel: one notch is an angle of 120 and moves the view 100 pixels.
constexpr int kWheelNotch = 120;
constexpr int kWheelNotchPixels = 100;

// The band below "Сдвиг сетки" that the layout leaves free.
constexpr int kBandLeft = 288;
constexpr int kBandTop = 664;
constexpr int kLabel17Top = 666;
constexpr int kLabelHeight = 13;
constexpr int kEditHeight = 21;
constexpr int kEdit3Width = 100;
constexpr int kCaptionGap = 6;  // between "Перейти:" and its edit
// The measurement: captions on one row, their values on the next.
constexpr int kMeasureCaptionTop = 690;
constexpr int kMeasureValueTop = 706;
constexpr int kMeasureColumnGap = 10;

// The widest values a column of the measurement shows in practice.
constexpr std::array<const char*, 5> kWidestValues = {"5000.000", "23:59:59", "1000.0", "1000.0", "1000.0"};

}  // namespace

void TForm1::CreateMeasureBand() {
  Label17 = new QLabel(QStringLiteral("Перейти:"), this);
  Edit3 = new QLineEdit(this);
  const int captionWidth = Label17->sizeHint().width();
  Label17->setGeometry(kBandLeft, kLabel17Top, captionWidth, kLabelHeight);
  Label17->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Edit3->setGeometry(kBandLeft + captionWidth + kCaptionGap, kBandTop, kEdit3Width, kEditHeight);

  Label18 = new QLabel(QStringLiteral("A–B, км"), this);
  Label19 = new QLabel(QStringLiteral("Время"), this);
  Label20 = new QLabel(QStringLiteral("Средняя, км/ч"), this);
  Label21 = new QLabel(QStringLiteral("Мин., км/ч"), this);
  Label22 = new QLabel(QStringLiteral("Макс., км/ч"), this);
  const QString none = QString::fromUtf8(kNoValue.data(), static_cast<qsizetype>(kNoValue.size()));
  for (QLabel** value : {&Label23, &Label24, &Label25, &Label26, &Label27}) *value = new QLabel(none, this);
  const std::array<QLabel*, 5> captions = {Label18, Label19, Label20, Label21, Label22};
  const std::array<QLabel*, 5> values = {Label23, Label24, Label25, Label26, Label27};
  int left = kBandLeft;
  for (size_t i = 0; i < captions.size(); ++i) {
    const int width = std::max(captions[i]->sizeHint().width(),
                               values[i]->fontMetrics().horizontalAdvance(QString::fromLatin1(kWidestValues[i])));
    captions[i]->setGeometry(left, kMeasureCaptionTop, width, kLabelHeight);
    values[i]->setGeometry(left, kMeasureValueTop, width, kLabelHeight);
    captions[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    values[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    left += width + kMeasureColumnGap;
  }
}

template <class Change>
bool TForm1::AtPointer(int32_t X, int32_t Y, Change&& change) {
  const uint64_t before = redrawsStarted_;
  crosshairRedraw_ = true;
  try {
    change();
  } catch (...) {
    crosshairRedraw_ = false;
    if (redrawsStarted_ != before) ShowReadout(EmptyReadout());
    throw;
  }
  crosshairRedraw_ = false;
  if (redrawsStarted_ == before) return false;
  // A redraw that failed inside the scroll bar's handler has been reported
  // there; it leaves no chart to read out.
  if (chartComplete_) {
    PaintCrosshair(X, Y);
  } else {
    ShowReadout(EmptyReadout());
  }
  return true;
}

void TForm1::Image1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int32_t X, int32_t Y) {
  if (Button != Qt::LeftButton) return;
  press_ = ChartPress{true, false, X, Y, ScrollBar1->value(), Shift};
}

void TForm1::Image1MouseDrag(int32_t X, int32_t Y) {
  // A release that never reached the image, taken by a message box that
  // opened during the drag, ends the press all the same.
  if (press_.Held && !(Image1->MoveButtons() & Qt::LeftButton)) press_ = ChartPress{};
  if (press_.Held && !press_.Dragging) {
    press_.Dragging = std::abs(int64_t{X} - press_.X) > kClickSlop || std::abs(int64_t{Y} - press_.Y) > kClickSlop;
  }
  // The place under the press follows the mouse; where the run cannot
  // follow, at the ends of the scroll range, only the crosshair moves.
  if (!press_.Dragging ||
      !AtPointer(X, Y, [&] { MoveScrollBarTo(int64_t{press_.Position} - (int64_t{X} - press_.X)); })) {
    Image1MouseMove(X, Y);
  }
}

void TForm1::Image1MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, int32_t X, int32_t Y) {
  if (Button != Qt::LeftButton || !press_.Held) return;
  const ChartPress press = std::exchange(press_, ChartPress{});
  if (press.Dragging) return;
  const Marker marker = (press.Modifiers & Qt::ShiftModifier) ? Marker::B : Marker::A;
  AtPointer(X, Y, [&] { SetMarker(marker, DistanceAtColumn(press.X, CurrentView.ScrollOffset, CurrentView.Scale)); });
}

void TForm1::Image1MouseWheel(QPoint Angle, QPoint Pixels, Qt::KeyboardModifiers Shift, int32_t X, int32_t Y) {
  if (Shift & Qt::ControlModifier) {
    // Away from the user zooms in.
    wheelZoom_ += Angle.y();
    const int steps = wheelZoom_ / kWheelNotch;
    wheelZoom_ -= steps * kWheelNotch;
    if (steps != 0) AtPointer(X, Y, [&] { ZoomAt(X, steps); });
    return;
  }
  // Towards the user, or a horizontal wheel to the right, moves on along
  // the run.
  auto along = [](QPoint turn) { return -(turn.y() != 0 ? turn.y() : turn.x()); };
  int64_t pixels = 0;
  if (!Pixels.isNull()) {
    pixels = along(Pixels);
  } else {
    wheelScroll_ += along(Angle) * kWheelNotchPixels;
    pixels = wheelScroll_ / kWheelNotch;
    wheelScroll_ -= static_cast<int>(pixels) * kWheelNotch;
  }
  if (pixels != 0) AtPointer(X, Y, [&] { MoveScrollBarTo(int64_t{ScrollBar1->value()} + pixels); });
}

bool TForm1::Image1KeyDown(int Key, Qt::KeyboardModifiers) {
  // A page is the chart's width less a tenth.
  const int64_t page = int64_t{Image1->width()} * 9 / 10;
  const int32_t middle = Image1->width() / 2;
  switch (Key) {
    case Qt::Key_Left:
      ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepSub);
      return true;
    case Qt::Key_Right:
      ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      return true;
    case Qt::Key_PageUp:
      MoveScrollBarTo(int64_t{ScrollBar1->value()} - page);
      return true;
    case Qt::Key_PageDown:
      MoveScrollBarTo(int64_t{ScrollBar1->value()} + page);
      return true;
    case Qt::Key_Home:
      ScrollBar1->triggerAction(QAbstractSlider::SliderToMinimum);
      return true;
    case Qt::Key_End:
      ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum);
      return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // the + key without Shift
      ZoomAt(middle, 1);
      return true;
    case Qt::Key_Minus:
      ZoomAt(middle, -1);
      return true;
    case Qt::Key_Escape:
      ClearMarkers();
      return true;
    default:
      return false;
  }
}

void TForm1::ZoomAt(int32_t X, int steps) {
  const int32_t oldScale = CurrentView.Scale;
  int32_t scale = oldScale;
  for (int n = 0; n < std::abs(steps); ++n) {
    const std::optional<int32_t> next = ZoomStep(scale, steps > 0);
    if (!next) break;
    scale = *next;
  }
  if (scale == oldScale) return;
  const int64_t offset = ZoomOffset(X, CurrentView.ScrollOffset, oldScale, scale);
  Edit1->setText(QString::number(scale));
  // The grid phase of the new scale, as a second Refresh would give it: a
  // first one would still work with the scale drawn last.
  CurrentView.Scale = scale;
  KmInit();
  const int32_t max = ScrollRangeMax(CurrentRun->LastDistance(), scale, Image1->width());
  const int64_t position = std::clamp<int64_t>(-offset, ScrollBar1->minimum(), max);
  const uint64_t before = redrawsStarted_;
  // The position moves within the larger of the two ranges, so it changes
  // once at most and the chart is drawn once.
  if (position <= ScrollBar1->maximum()) {
    MoveScrollBarTo(position);
    SetScrollBarMax(max);
  } else {
    SetScrollBarMax(max);
    MoveScrollBarTo(position);
  }
  if (redrawsStarted_ == before) _ReDraw();
}

void TForm1::MoveScrollBarTo(int64_t position) {
  ScrollBar1->setValue(static_cast<int>(std::clamp<int64_t>(position, ScrollBar1->minimum(), ScrollBar1->maximum())));
}

void TForm1::SetMarker(Marker marker, Extended place) {
  (marker == Marker::A ? markerA_ : markerB_) = place;
  ShowMeasurement();
  _ReDraw();
}

void TForm1::ClearMarkers() {
  if (!markerA_ && !markerB_) return;
  markerA_.reset();
  markerB_.reset();
  ShowMeasurement();
  _ReDraw();
}

void TForm1::PaintMarkers(int32_t Offset) {
  const std::pair<const std::optional<Extended>&, Marker> markers[] = {{markerA_, Marker::A}, {markerB_, Marker::B}};
  for (const auto& [place, marker] : markers) {
    if (!place) continue;
    const std::optional<int64_t> column = ColumnOf(*place, CurrentView.Scale);
    if (!column) continue;
    const int64_t x = Offset + *column;
    if (x >= 0 && x < Image1->width()) PaintMarker(Image1->Canvas(), static_cast<int32_t>(x), marker);
  }
}

void TForm1::ShowMeasurement() {
  MeasurementText text = EmptyMeasurementText();
  if (markerA_ && markerB_) {
    const MeasuredFor now{*markerA_, *markerB_, CurrentView.Scale, runsLoaded_};
    if (measuredFor_ != now) {
      measured_ = MeasurementTexts(MeasureBetween(*CurrentRun, CurrentView.Scale, *markerA_, *markerB_, CurrentView.TrueKm.get()));
      measuredFor_ = now;
    }
    text = measured_;
  }
  const std::pair<QLabel*, const std::string*> fields[] = {{Label23, &text.Distance},
                                                           {Label24, &text.Time},
                                                           {Label25, &text.Average},
                                                           {Label26, &text.Lowest},
                                                           {Label27, &text.Highest}};
  for (const auto& [label, value] : fields) {
    const QString shown = QString::fromStdString(*value);
    if (label->text() != shown) label->setText(shown);
  }
}

MeasurementText TForm1::ShownMeasurement() const {
  auto text = [](const QLabel* label) { return label->text().toStdString(); };
  return {text(Label23), text(Label24), text(Label25), text(Label26), text(Label27)};
}

Extended TForm1::GoToPlace(const std::string& text) const {
  if (CurrentView.Scale == 0) throw Error::DivideByZero();
  const std::string shown = QString::fromStdString(text).trimmed().toStdString();
  if (const std::optional<Extended> metres = ReadKm(text, DecimalSeparator::PointOrComma)) {
    const KmGrid grid = Grid();
    if (const std::optional<Extended> place = PlaceOfKm(*CurrentRun, grid, *metres)) return *place;
    if (GridEndsBefore(*CurrentRun, grid, *metres)) {
      throw Error(ErrorKind::Limit,
                  "Километр " + shown + " лежит за концом сетки: сетка кончается на км " + grid.LastLineLabel());
    }
    throw Error(ErrorKind::Limit, "Километр " + shown + " лежит вне записи");
  }
  if (const std::optional<int32_t> seconds = ReadTimeOfDay(text)) {
    if (const int32_t sample = SampleAtTime(*CurrentRun, *seconds); sample > 0) {
      return CurrentRun->Samples[static_cast<size_t>(sample)].Distance;
    }
    throw Error(ErrorKind::Limit, "Запись не доходит до времени " + shown);
  }
  throw Error(ErrorKind::Convert,
              "«" + shown + "» — не километр и не время суток; например: 123.4, 123,4, 10:35 или 10:35:20");
}

void TForm1::Edit3Enter() {
  const Extended place = GoToPlace(Edit3->text().toStdString());
  const std::optional<int64_t> column = ColumnOf(place, CurrentView.Scale);
  if (!column) throw Error::Invalid();
  markerA_ = place;
  ShowMeasurement();
  // The place stands at the chart's middle column.
  const uint64_t before = redrawsStarted_;
  MoveScrollBarTo(*column - Image1->width() / 2);
  if (redrawsStarted_ == before) _ReDraw();
}

}  // namespace lenta
