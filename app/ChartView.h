#pragma once
// The chart of the window: shows the chart bitmap 1:1 from its top-left
// corner, holds the view of the run (scroll offset, scale, kilometre grid)
// within its scroll range, the two markers and the crosshair, and turns
// the mouse, the wheel and the keys over it into moves of the view, zooms
// and markers. The window paints the chart itself (Redraw); a scroll bar
// given to MirrorTo shows the view's place without reporting it back.
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/MarkerPair.h"
#include "chart/Bitmap.h"
#include "chart/Canvas.h"
#include "chart/View.h"
#include "data/Arith.h"

class QPainter;
class QScrollBar;

namespace lenta {

class RasterCanvas;

class ChartView final : public QWidget {
  Q_OBJECT

 public:
  explicit ChartView(QWidget* parent = nullptr);
  ~ChartView() override;

  // The canvas that draws into the bitmap. The first call makes the bitmap
  // at the widget's current size, filled white; it keeps that size, and the
  // canvas keeps its pen and tools from one call to the next.
  lenta::Canvas& Canvas();
  // The bitmap as drawn so far (empty before the first use of Canvas).
  const Bitmap& Picture() const { return bitmap_; }
  // Schedules a repaint of the part of the image that no control above it
  // covers, so that a redraw does not repaint the scroll bar lying over the
  // image's bottom row.
  void PictureChanged();

  // The view. Its offset and scale change through SetView; the window's
  // commands write its kilometre grid and store the scale each redraw reads.
  View& CurrentView() { return view_; }
  const View& CurrentView() const { return view_; }

  // The scroll range, in scroll positions: a position is minus the offset.
  int32_t ScrollMinimum() const { return scrollMin_; }
  int32_t ScrollMaximum() const { return scrollMax_; }
  void SetScrollMinimum(int32_t minimum);
  // Sets the largest position. A view beyond it moves to it, with its own
  // redraw, before this returns, as a scroll bar's position follows its
  // maximum down.
  void SetScrollMaximum(int32_t maximum);
  // The view at `offset`, held to the scroll range, and `scale`; redraws
  // once. The second form sets the largest position first.
  void SetView(int64_t offset, int32_t scale);
  void SetView(int64_t offset, int32_t scale, int32_t scrollMaximum);
  // Moves the view to `offset` held to the scroll range; redraws when that
  // moves it. Returns whether it did.
  bool ScrollTo(int64_t offset);
  // The scroll bar that shows the range and the position from now on; it
  // is set under a signal blocker, so its own change handler never runs
  // for a move of the view.
  void MirrorTo(QScrollBar* bar);

  MarkerPair& Markers() { return markers_; }
  const MarkerPair& Markers() const { return markers_; }
  // Sets a marker and redraws.
  void SetMarker(Marker marker, Extended place);
  // Clears both markers and redraws, when any was set.
  void ClearMarkers();
  // Called as a redraw of the chart begins, which wipes the crosshair:
  // returns whether the crosshair will be painted again over the new chart.
  bool RedrawBegins();
  // Paints what lies over a finished chart drawn at `offset`: the markers.
  void PaintOverlay(int32_t offset);

  // The crosshair: the chart drawn again with a white cross through (x, y),
  // and the readout for column x.
  void ShowCrosshair(int32_t x, int32_t y);
  // The mouse movement to (x, y), as the image reports it once moves are
  // merged: a drag step while the left button drags the run, otherwise the
  // crosshair. An error that ends it is reported.
  void PointerMoved(int32_t x, int32_t y);

  // What the window does for the chart. Redraw paints the whole chart at
  // the view's offset; ReadOut shows the readout for a column, or none;
  // Zoom zooms by steps of the scale (positive: finer) keeping the place
  // under column x, and returns whether the view changed; MarkersChanged
  // follows every change of the markers.
  std::function<void()> Redraw;
  std::function<void(std::optional<int32_t> column)> ReadOut;
  std::function<bool(int32_t x, int steps)> Zoom;
  std::function<void()> MarkersChanged;

  // A press and a release of the left button within kClickSlop pixels is a
  // click: it sets marker A, with Shift marker B. Moved further with the
  // button held, the run follows the mouse.
  static constexpr int kClickSlop = 3;

 protected:
  // Paints the chart, and while the keys are the chart's a frame over it,
  // which the bitmap never holds.
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 private:
  // Reports the waiting move, if any.
  void DeliverMove();
  void Release(Qt::MouseButton button, int32_t x, int32_t y);
  void Wheel(QPoint angle, QPoint pixels, Qt::KeyboardModifiers modifiers, int32_t x, int32_t y);
  // The keys on the chart; returns whether the key is one of them.
  bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
  // Moves the crosshair along its row by `columns`; at the chart's edge the
  // run scrolls under it instead.
  void StepCrosshair(int columns);
  // Shift+F10: the chart's context menu at the crosshair, as the Menu key
  // opens it.
  void MenuFromKeys(Qt::KeyboardModifiers modifiers);
  // Runs a change of the view made at the pointer (x, y), which returns
  // whether it redrew. A redraw wipes the crosshair, so the crosshair and
  // its readout are painted again over the new chart (without the readout
  // cleared first, as for the crosshair's own redraw). Returns whether the
  // change redrew.
  template <class Change>
  bool AtPointer(int32_t x, int32_t y, Change&& change);
  // A key's change of the view: where the crosshair shows, at it.
  template <class Change>
  void AtCrosshair(Change&& change);
  void PaintCrosshair(int32_t x, int32_t y);
  QPoint CrosshairPlace() const;
  void RedrawNow();
  // The part of the widget that no control above it covers.
  QRegion Uncovered() const;
  void PaintFocusFrame(QPainter& painter) const;
  void Mirror();

  Bitmap bitmap_;
  std::unique_ptr<RasterCanvas> canvas_;
  QImage image_;  // shares bitmap_'s pixels
  QPoint pendingMove_;
  Qt::MouseButtons moveButtons_;
  bool movePending_ = false;

  View view_;
  int32_t scrollMin_ = 0;
  int32_t scrollMax_ = 0;
  QScrollBar* mirror_ = nullptr;
  MarkerPair markers_;

  // The left button's press on the chart, while it is held.
  struct Press {
    bool Held = false;
    bool Dragging = false;  // moved beyond kClickSlop: no click
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Offset = 0;  // of the view at the press
    Qt::KeyboardModifiers Modifiers;
  };
  Press press_;
  // What the wheel has turned that has not yet moved or zoomed the view, so
  // that the small turns of high-resolution wheels add up: for scrolling
  // the angle times the pixels a notch moves, for zooming the angle.
  int wheelScroll_ = 0;
  int wheelZoom_ = 0;
  // Where the crosshair stands, or stood last: the keys move it from
  // there, and from the middle of the chart before the first one.
  std::optional<QPoint> crosshair_;
  bool crosshairShown_ = false;
  bool crosshairFollows_ = false;
};

}  // namespace lenta
