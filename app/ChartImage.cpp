#include "app/ChartImage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "chart/RasterCanvas.h"

namespace lenta {

ChartImage::ChartImage(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  // The picture covers the whole widget, so no background is painted first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

ChartImage::~ChartImage() = default;

Canvas& ChartImage::Canvas() {
  if (!canvas_) {
    bitmap_ = Bitmap(width(), height());
    canvas_ = std::make_unique<RasterCanvas>(bitmap_);
    image_ = QImage(reinterpret_cast<const uchar*>(bitmap_.Pixels.data()), bitmap_.Width, bitmap_.Height,
                    static_cast<qsizetype>(bitmap_.Width) * 4, QImage::Format_RGB32);
  }
  return *canvas_;
}

void ChartImage::PictureChanged() {
  QRegion uncovered(rect());
  if (const QWidget* parent = parentWidget()) {
    const QObjectList& siblings = parent->children();
    // Siblings later in the list are stacked above this one.
    for (qsizetype i = siblings.indexOf(this) + 1; i > 0 && i < siblings.size(); ++i) {
      const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
      if (sibling && sibling->isVisible() && !sibling->isWindow()) uncovered -= sibling->geometry().translated(-pos());
    }
  }
  update(uncovered);
}

void ChartImage::paintEvent(QPaintEvent* event) {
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
}

void ChartImage::mouseMoveEvent(QMouseEvent* event) {
  pendingMove_ = event->position().toPoint();
  moveButtons_ = event->buttons();
  if (!movePending_) {
    movePending_ = true;
    QMetaObject::invokeMethod(this, &ChartImage::DeliverMove, Qt::QueuedConnection);
  }
}

// A waiting move is reported before a button or the pointer leaving, so
// that the handlers see the events in the order they happened. The image
// takes the press, which keeps the moves of a drag coming to it (the
// implicit grab) even outside its area.
void ChartImage::mousePressEvent(QMouseEvent* event) {
  DeliverMove();
  event->accept();
  const QPoint p = event->position().toPoint();
  emit MousePressed(event->button(), event->modifiers(), p.x(), p.y());
}

void ChartImage::mouseReleaseEvent(QMouseEvent* event) {
  DeliverMove();
  event->accept();
  const QPoint p = event->position().toPoint();
  emit MouseReleased(event->button(), event->modifiers(), p.x(), p.y());
}

void ChartImage::wheelEvent(QWheelEvent* event) {
  DeliverMove();
  event->accept();
  const QPoint p = event->position().toPoint();
  emit WheelTurned(event->angleDelta(), event->pixelDelta(), event->modifiers(), p.x(), p.y());
}

void ChartImage::keyPressEvent(QKeyEvent* event) {
  if (KeyDown && KeyDown(event->key(), event->modifiers())) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ChartImage::leaveEvent(QEvent* event) {
  DeliverMove();
  QWidget::leaveEvent(event);
}

void ChartImage::DeliverMove() {
  if (!movePending_) return;
  movePending_ = false;
  emit MouseMoved(pendingMove_.x(), pendingMove_.y());
}

}  // namespace lenta
