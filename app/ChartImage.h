#pragma once
// The chart surface of the window: shows the chart bitmap 1:1 from its
// top-left corner and reports the mouse, the wheel and the keys over it.
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "chart/Bitmap.h"
#include "chart/Canvas.h"

namespace lenta {

class RasterCanvas;

class ChartImage final : public QWidget {
  Q_OBJECT

 public:
  explicit ChartImage(QWidget* parent = nullptr);
  ~ChartImage() override;

  // The canvas that draws into the bitmap. The first call makes the bitmap
  // at the widget's current size, filled white; it keeps that size, and the
  // canvas keeps its pen and tools from one call to the next.
  lenta::Canvas& Canvas();
  bool HasPicture() const { return canvas_ != nullptr; }
  // The bitmap as drawn so far (empty before the first use of Canvas).
  const Bitmap& Picture() const { return bitmap_; }
  // Schedules a repaint of the part of the image that no control above it
  // covers, so that a redraw does not repaint the scroll bar lying over the
  // image's bottom row.
  void PictureChanged();

  // The buttons held at the latest mouse movement over the image.
  Qt::MouseButtons MoveButtons() const { return moveButtons_; }

  // Called for a key pressed while the image has the focus; returns whether
  // the chart took the key. Keys it leaves go to the window.
  std::function<bool(int key, Qt::KeyboardModifiers modifiers)> KeyDown;

 signals:
  // The mouse moved to (x, y) in the image's pixels; with a button held the
  // position may lie outside the image. Moves that arrive faster than they
  // are handled are merged, so only the latest position is reported.
  void MouseMoved(int32_t x, int32_t y);
  // A button went down over the image, or up after going down there.
  void MousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int32_t x, int32_t y);
  void MouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int32_t x, int32_t y);
  // The wheel turned over the image: the angle in eighths of a degree (120
  // a notch) and, from touchpads, the distance in pixels (else null).
  void WheelTurned(QPoint angle, QPoint pixels, Qt::KeyboardModifiers modifiers, int32_t x, int32_t y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // Reports the waiting move, if any.
  void DeliverMove();

  Bitmap bitmap_;
  std::unique_ptr<RasterCanvas> canvas_;
  QImage image_;  // shares bitmap_'s pixels
  QPoint pendingMove_;
  Qt::MouseButtons moveButtons_;
  bool movePending_ = false;
};

}  // namespace lenta
