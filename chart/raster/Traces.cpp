// Trace runs: TraceTo, with the joined lines of a wide pen that stay in one
// column or one row painted as one.
#include <algorithm>
#include <utility>

#include "chart/RasterCanvas.h"

namespace lenta {

// With a pen wider than 1 a line paints the brush at every centre from one
// end to the other, both included, so the joined lines of a run that stay
// in one column (or one row) paint together exactly the brush at the
// centres from the lowest to the highest end: the one line between those.
// A stretch ends at any other line or move, so that each line it takes
// starts where the one before it ended.
// All lines of a run have the pen's colour, so painting such a stretch as
// that line when it ends, after lines that came later, leaves the same
// pixels. A trace at a large scale has many samples in one column, and a
// level held for many columns, so most of its lines join such a stretch.
void RasterCanvas::TraceTo(const TracePoint* points, size_t count) {
  int64_t x0 = penX_;
  int64_t y0 = penY_;
  bool joined = false;  // the pen is where a line of this run ended
  if (penWidth_ == 1) {
    for (size_t i = 0; i < count; ++i) {
      const TracePoint& p = points[i];
      const int64_t x = p.X;
      const int64_t y = p.Y;
      if (p.Line) {
        if (joined && x == x0 && y == y0) continue;
        Segment(x0, y0, x, y);
      }
      joined = p.Line;
      x0 = x;
      y0 = y;
    }
    penX_ = x0;
    penY_ = y0;
    return;
  }
  // The stretch not yet painted: centres lo .. hi of column `at` or of
  // row `at`.
  Stretch stretch = Stretch::None;
  const int64_t brushHi = brushHi_;  // kept in a register across the loop
  int64_t at = 0;
  int64_t lo = 0;
  int64_t hi = 0;
  for (size_t i = 0; i < count; ++i) {
    const TracePoint& p = points[i];
    const int64_t x = p.X;
    const int64_t y = p.Y;
    if (!p.Line) {
      if (stretch != Stretch::None) PaintStretch(std::exchange(stretch, Stretch::None), at, lo, hi);
      joined = false;
      x0 = x;
      y0 = y;
      continue;
    }
    if (joined && x == x0 && y == y0) continue;
    if (std::max(x0, x) + brushHi < 0) {
      // Left of the bitmap, where a scrolled trace spends most of its lines.
      if (stretch != Stretch::None) PaintStretch(std::exchange(stretch, Stretch::None), at, lo, hi);
    } else if (x == x0 && stretch == Stretch::Column && at == x) {
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    } else if (y == y0 && stretch == Stretch::Row && at == y) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    } else {
      if (stretch != Stretch::None) PaintStretch(std::exchange(stretch, Stretch::None), at, lo, hi);
      if (x == x0) {
        stretch = Stretch::Column;
        at = x;
        lo = std::min(y0, y);
        hi = std::max(y0, y);
      } else if (y == y0) {
        stretch = Stretch::Row;
        at = y;
        lo = std::min(x0, x);
        hi = std::max(x0, x);
      } else {
        Segment(x0, y0, x, y);
      }
    }
    joined = true;
    x0 = x;
    y0 = y;
  }
  if (stretch != Stretch::None) PaintStretch(stretch, at, lo, hi);
  penX_ = x0;
  penY_ = y0;
}

void RasterCanvas::PaintStretch(Stretch stretch, int64_t at, int64_t lo, int64_t hi) {
  if (stretch == Stretch::Column) {
    Segment(at, lo, at, hi);
  } else {
    Segment(lo, at, hi, at);
  }
}

}  // namespace lenta
