#include "app/ChartView.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "analysis/Place.h"
#include "app/ErrorReporter.h"
#include "chart/Colors.h"
#include "chart/RasterCanvas.h"

namespace lenta {

namespace {

// The wheel: one notch is an angle of 120 and moves the view 100 pixels.
constexpr int kWheelNotch = 120;
constexpr int kWheelNotchPixels = 100;
// The frame that shows the keys are the chart's, pixels.
constexpr int kFocusFrameWidth = 2;

// The key codes of the letters on the A and B keys of a Russian layout, Ф
// and И: a letter's key code is its capital's character code.
constexpr int kKeyEf = 0x0424;
constexpr int kKeyI = 0x0418;

// Runs a handler as the event loop enters it: an error that ends it is
// reported, and never leaves through the toolkit.
template <class Handler>
void Reported(Handler&& handler) {
  try {
    handler();
  } catch (...) {
    ReportCurrentException();
  }
}

}  // namespace

ChartView::ChartView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  // The picture covers the whole widget, so no background is painted first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

ChartView::~ChartView() = default;

Canvas& ChartView::Canvas() {
  if (!canvas_) {
    bitmap_ = Bitmap(width(), height());
    canvas_ = std::make_unique<RasterCanvas>(bitmap_);
    image_ = QImage(reinterpret_cast<const uchar*>(bitmap_.Pixels.data()), bitmap_.Width, bitmap_.Height,
                    static_cast<qsizetype>(bitmap_.Width) * 4, QImage::Format_RGB32);
  }
  return *canvas_;
}

QRegion ChartView::Uncovered() const {
  QRegion uncovered(rect());
  if (const QWidget* parent = parentWidget()) {
    const QObjectList& siblings = parent->children();
    // Siblings later in the list are stacked above this one.
    for (qsizetype i = siblings.indexOf(this) + 1; i > 0 && i < siblings.size(); ++i) {
      const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
      if (sibling && sibling->isVisible() && !sibling->isWindow()) uncovered -= sibling->geometry().translated(-pos());
    }
  }
  return uncovered;
}

void ChartView::PictureChanged() { update(Uncovered()); }

void ChartView::SetScrollMinimum(int32_t minimum) {
  scrollMin_ = minimum;
  scrollMax_ = std::max(scrollMax_, minimum);
  if (-int64_t{view_.ScrollOffset} < scrollMin_) {
    SetView(-int64_t{scrollMin_}, view_.Scale);
    return;
  }
  Mirror();
}

void ChartView::SetScrollMaximum(int32_t maximum) {
  scrollMax_ = maximum;
  scrollMin_ = std::min(scrollMin_, maximum);
  if (-int64_t{view_.ScrollOffset} > scrollMax_) {
    SetView(-int64_t{scrollMax_}, view_.Scale);
    return;
  }
  Mirror();
}

void ChartView::SetView(int64_t offset, int32_t scale) {
  view_.ScrollOffset = static_cast<int32_t>(std::clamp<int64_t>(offset, -int64_t{scrollMax_}, -int64_t{scrollMin_}));
  view_.Scale = scale;
  Mirror();
  RedrawNow();
}

void ChartView::SetView(int64_t offset, int32_t scale, int32_t scrollMaximum) {
  scrollMax_ = scrollMaximum;
  scrollMin_ = std::min(scrollMin_, scrollMaximum);
  SetView(offset, scale);
}

bool ChartView::ScrollTo(int64_t offset) {
  const int64_t held = std::clamp<int64_t>(offset, -int64_t{scrollMax_}, -int64_t{scrollMin_});
  if (held == view_.ScrollOffset) return false;
  SetView(held, view_.Scale);
  return true;
}

void ChartView::MirrorTo(QScrollBar* bar) {
  mirror_ = bar;
  Mirror();
}

void ChartView::Mirror() {
  if (mirror_ == nullptr) return;
  const QSignalBlocker blocker(mirror_);
  mirror_->setRange(scrollMin_, scrollMax_);
  mirror_->setValue(-view_.ScrollOffset);
}

void ChartView::RedrawNow() {
  if (Redraw) Redraw();
}

void ChartView::SetMarker(Marker marker, Extended place) {
  markers_.Set(marker, place);
  if (MarkersChanged) MarkersChanged();
  RedrawNow();
}

void ChartView::ClearMarkers() {
  if (!markers_.AnySet()) return;
  markers_.Clear();
  if (MarkersChanged) MarkersChanged();
  RedrawNow();
}

bool ChartView::RedrawBegins() {
  crosshairShown_ = false;
  // Whatever the redraw paints is shown, even when it stops with an error.
  PictureChanged();
  return crosshairFollows_;
}

void ChartView::PaintOverlay(int32_t offset) { markers_.Paint(Canvas(), offset, view_.Scale); }

template <class Change>
bool ChartView::AtPointer(int32_t x, int32_t y, Change&& change) {
  crosshairFollows_ = true;
  bool redrew = false;
  try {
    redrew = change();
  } catch (...) {
    crosshairFollows_ = false;
    // A redraw that began has wiped the crosshair: nothing to read out.
    if (!crosshairShown_ && ReadOut) ReadOut(std::nullopt);
    throw;
  }
  crosshairFollows_ = false;
  if (redrew) PaintCrosshair(x, y);
  return redrew;
}

template <class Change>
void ChartView::AtCrosshair(Change&& change) {
  if (!crosshairShown_) {
    change();
    return;
  }
  const QPoint at = CrosshairPlace();
  AtPointer(at.x(), at.y(), std::forward<Change>(change));
}

void ChartView::ShowCrosshair(int32_t x, int32_t y) {
  AtPointer(x, y, [this] {
    RedrawNow();
    return true;
  });
}

void ChartView::PaintCrosshair(int32_t x, int32_t y) {
  lenta::Canvas& canvas = Canvas();
  canvas.SetPenWidth(1);
  canvas.SetPenColor(clWhite);
  canvas.MoveTo(x, 0);
  canvas.LineTo(x, height());
  canvas.MoveTo(0, y);
  canvas.LineTo(width(), y);
  PictureChanged();
  crosshair_ = QPoint(x, y);
  crosshairShown_ = true;
  if (ReadOut) ReadOut(x);
}

QPoint ChartView::CrosshairPlace() const { return crosshair_.value_or(QPoint(width() / 2, height() / 2)); }

void ChartView::StepCrosshair(int columns) {
  const QPoint at = CrosshairPlace();
  const int64_t wanted = int64_t{std::clamp(at.x(), 0, width() - 1)} + columns;
  const auto x = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, width() - 1));
  if (wanted == x) {
    ShowCrosshair(x, at.y());
    return;
  }
  // Past the edge the run moves on under the crosshair.
  const bool scrolled = AtPointer(x, at.y(), [&] { return ScrollTo(int64_t{view_.ScrollOffset} - (wanted - x)); });
  if (!scrolled && !crosshairShown_) ShowCrosshair(x, at.y());
}

void ChartView::PointerMoved(int32_t x, int32_t y) {
  Reported([&] {
    // A release that never reached the image, taken by a message box that
    // opened during the drag, ends the press all the same.
    if (press_.Held && !(moveButtons_ & Qt::LeftButton)) press_ = Press{};
    if (press_.Held && !press_.Dragging) {
      press_.Dragging = std::abs(int64_t{x} - press_.X) > kClickSlop || std::abs(int64_t{y} - press_.Y) > kClickSlop;
    }
    // The place under the press follows the mouse; where the run cannot
    // follow, at the ends of the scroll range, only the crosshair moves.
    if (!press_.Dragging ||
        !AtPointer(x, y, [&] { return ScrollTo(int64_t{press_.Offset} + (int64_t{x} - press_.X)); })) {
      ShowCrosshair(x, y);
    }
  });
}

void ChartView::Release(Qt::MouseButton button, int32_t x, int32_t y) {
  if (button != Qt::LeftButton || !press_.Held) return;
  const Press press = std::exchange(press_, Press{});
  if (press.Dragging) return;
  const Marker marker = (press.Modifiers & Qt::ShiftModifier) ? Marker::B : Marker::A;
  AtPointer(x, y, [&] {
    SetMarker(marker, DistanceAtColumn(press.X, view_.ScrollOffset, view_.Scale));
    return true;
  });
}

void ChartView::Wheel(QPoint angle, QPoint pixels, Qt::KeyboardModifiers modifiers, int32_t x, int32_t y) {
  if (modifiers & Qt::ControlModifier) {
    // Away from the user zooms in.
    wheelZoom_ += angle.y();
    const int steps = wheelZoom_ / kWheelNotch;
    wheelZoom_ -= steps * kWheelNotch;
    if (steps != 0 && Zoom) AtPointer(x, y, [&] { return Zoom(x, steps); });
    return;
  }
  // Towards the user, or a horizontal wheel to the right, moves on along
  // the run.
  auto along = [](QPoint turn) { return -(turn.y() != 0 ? turn.y() : turn.x()); };
  int64_t moved = 0;
  if (!pixels.isNull()) {
    moved = along(pixels);
  } else {
    wheelScroll_ += along(angle) * kWheelNotchPixels;
    moved = wheelScroll_ / kWheelNotch;
    wheelScroll_ -= static_cast<int>(moved) * kWheelNotch;
  }
  if (moved != 0) AtPointer(x, y, [&] { return ScrollTo(int64_t{view_.ScrollOffset} - moved); });
}

// Plain arrows move the crosshair; Ctrl with them, the Page keys, Home and
// End move the view, which keeps a crosshair that shows where it stands;
// Shift+F10 opens the context menu.
bool ChartView::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // A page is the chart's width less a tenth.
  const int64_t page = int64_t{width()} * 9 / 10;
  const int64_t offset = view_.ScrollOffset;
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool command = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  auto scrollTo = [this](int64_t to) { AtCrosshair([&] { return ScrollTo(to); }); };
  auto zoom = [this](int steps) {
    if (Zoom) AtCrosshair([&] { return Zoom(width() / 2, steps); });
  };
  auto mark = [this](Marker marker) {
    const QPoint at = CrosshairPlace();
    AtPointer(at.x(), at.y(), [&] {
      SetMarker(marker, DistanceAtColumn(at.x(), view_.ScrollOffset, view_.Scale));
      return true;
    });
  };
  switch (key) {
    case Qt::Key_Left:
      if (ctrl) {
        scrollTo(offset + 1);
      } else {
        StepCrosshair(-1);
      }
      return true;
    case Qt::Key_Right:
      if (ctrl) {
        scrollTo(offset - 1);
      } else {
        StepCrosshair(1);
      }
      return true;
    case Qt::Key_PageUp:
      scrollTo(offset + page);
      return true;
    case Qt::Key_PageDown:
      scrollTo(offset - page);
      return true;
    case Qt::Key_Home:
      scrollTo(-int64_t{scrollMin_});
      return true;
    case Qt::Key_End:
      scrollTo(-int64_t{scrollMax_});
      return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // the + key without Shift
      zoom(1);
      return true;
    case Qt::Key_Minus:
      zoom(-1);
      return true;
    case Qt::Key_Escape:
      ClearMarkers();
      return true;
    // The letters, and on a Russian layout the letters of the same keys.
    case Qt::Key_A:
    case kKeyEf:
      if (command) return false;
      mark(Marker::A);
      return true;
    case Qt::Key_B:
    case kKeyI:
      if (command) return false;
      mark(Marker::B);
      return true;
    case Qt::Key_Space:
      if (command) return false;
      mark((modifiers & Qt::ShiftModifier) ? Marker::B : Marker::A);
      return true;
    case Qt::Key_F10:
      if ((modifiers & ~Qt::KeypadModifier) != Qt::ShiftModifier) return false;
      MenuFromKeys(modifiers);
      return true;
    default:
      return false;
  }
}

void ChartView::MenuFromKeys(Qt::KeyboardModifiers modifiers) {
  const QPoint at = CrosshairPlace();
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at), modifiers);
  QCoreApplication::sendEvent(this, &menu);
}

// The toolkit opens the Menu key's menu at the middle of this rectangle.
QVariant ChartView::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImCursorRectangle) return QRect(CrosshairPlace(), QSize(1, 1));
  return QWidget::inputMethodQuery(query);
}

void ChartView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  if (image_.isNull()) {
    painter.fillRect(area, Qt::white);
    return;
  }
  painter.drawImage(area.topLeft(), image_, area);
  // Beyond the bitmap (should the widget ever be larger) stays white.
  const QRegion rest = QRegion(area) - QRegion(image_.rect());
  for (const QRect& r : rest) painter.fillRect(r, Qt::white);
  if (hasFocus()) PaintFocusFrame(painter);
}

// Black and white in a chequer along the edges of the part that shows,
// which reads on every colour of the chart and as none of its lines.
void ChartView::PaintFocusFrame(QPainter& painter) const {
  const QRect shown = Uncovered().boundingRect();
  const QRegion frame = QRegion(shown) - QRegion(shown.adjusted(kFocusFrameWidth, kFocusFrameWidth,
                                                                -kFocusFrameWidth, -kFocusFrameWidth));
  for (const QRect& edge : frame) {
    painter.fillRect(edge, Qt::white);
    painter.fillRect(edge, QBrush(Qt::black, Qt::Dense4Pattern));
  }
}

void ChartView::focusInEvent(QFocusEvent* event) {
  PictureChanged();
  QWidget::focusInEvent(event);
}

void ChartView::focusOutEvent(QFocusEvent* event) {
  PictureChanged();
  QWidget::focusOutEvent(event);
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
  pendingMove_ = event->position().toPoint();
  moveButtons_ = event->buttons();
  if (!movePending_) {
    movePending_ = true;
    QMetaObject::invokeMethod(this, &ChartView::DeliverMove, Qt::QueuedConnection);
  }
}

// A waiting move is reported before a button or the pointer leaving, so
// that the handlers see the events in the order they happened. The image
// takes the press, which keeps the moves of a drag coming to it (the
// implicit grab) even outside its area.
void ChartView::mousePressEvent(QMouseEvent* event) {
  DeliverMove();
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  press_ = Press{true, false, p.x(), p.y(), view_.ScrollOffset, event->modifiers()};
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
  DeliverMove();
  event->accept();
  const QPoint p = event->position().toPoint();
  Reported([&] { Release(event->button(), p.x(), p.y()); });
}

void ChartView::wheelEvent(QWheelEvent* event) {
  DeliverMove();
  event->accept();
  const QPoint p = event->position().toPoint();
  Reported([&] { Wheel(event->angleDelta(), event->pixelDelta(), event->modifiers(), p.x(), p.y()); });
}

void ChartView::keyPressEvent(QKeyEvent* event) {
  // A key the chart takes stays taken even when its command fails.
  bool taken = true;
  Reported([&] { taken = KeyDown(event->key(), event->modifiers()); });
  if (taken) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ChartView::leaveEvent(QEvent* event) {
  DeliverMove();
  QWidget::leaveEvent(event);
}

void ChartView::DeliverMove() {
  if (!movePending_) return;
  movePending_ = false;
  PointerMoved(pendingMove_.x(), pendingMove_.y());
}

}  // namespace lenta
