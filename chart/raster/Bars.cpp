// Bars: DrawBars with the 2-pixel pen, as merged rectangles.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "chart/RasterCanvas.h"

namespace lenta {
namespace {

// A rectangle of pixels gathered from bars: columns X0 .. X1 of rows
// Y0 .. Y1, in one colour; empty while X0 > X1.
struct BarRect {
  int64_t X0, X1, Y0, Y1;
  uint32_t Pixel;
};

constexpr BarRect kNoBlock{0, -1, 0, -1, 0};

bool Share(const BarRect& a, const BarRect& b) { return a.X0 <= b.X1 && b.X0 <= a.X1 && a.Y0 <= b.Y1 && b.Y0 <= a.Y1; }

// Whether `block` can join b into one rectangle: same colour and rows,
// meeting or touching.
bool Joins(const BarRect& block, const BarRect& b) {
  return b.Pixel == block.Pixel && b.Y0 == block.Y0 && b.Y1 == block.Y1 && block.X0 <= b.X1 + 1 &&
         b.X0 <= block.X1 + 1;
}

// The block that takes the next bars, with the columns over which it can
// grow without meeting another pending one.
struct HeldBar {
  BarRect Block;
  int64_t FreeFrom, FreeTo;

  // All blocks of one call span the same number of rows, so the bottom
  // row stands for both.
  // The column tests are that block.X0 lies in [FreeFrom, Block.X1 + 1]
  // and block.X1 in [Block.X0 - 1, FreeTo], each as one comparison of
  // differences modulo 2^64. The held block lies within its free columns,
  // so each interval's width is below 2^64; a free bound is the 64-bit
  // limit or within a step of a 32-bit column, so an end outside an
  // interval lies less than 2^33 beyond it and its difference wraps past
  // the width.
  bool Takes(const BarRect& block) const {
    const auto fromFree = static_cast<uint64_t>(block.X0) - static_cast<uint64_t>(FreeFrom);
    const auto toFree = static_cast<uint64_t>(FreeTo) - static_cast<uint64_t>(block.X1);
    return block.Pixel == Block.Pixel && block.Y1 == Block.Y1 &&
           fromFree <= static_cast<uint64_t>(Block.X1) + 1 - static_cast<uint64_t>(FreeFrom) &&
           toFree <= static_cast<uint64_t>(FreeTo) - static_cast<uint64_t>(Block.X0) + 1;
  }
  void Take(const BarRect& block) {
    Block.X0 = std::min(Block.X0, block.X0);
    Block.X1 = std::max(Block.X1, block.X1);
  }
};

}  // namespace

// The bars not yet painted are kept as rectangles that share no pixel, so
// they may be painted in any order and at any time. A new bar joins one of
// its colour and rows that it meets or touches, as long as it shares no
// pixel with the others; otherwise the ones it shares pixels with are
// painted first and it is kept on its own. The block that took the last
// bar is held apart, so that a run of bars in one row joins at the cost of
// a few comparisons each.
void RasterCanvas::DrawBars(const BarSpan* bars, size_t count, int32_t lines, int32_t gap) {
  if (penWidth_ != 2 || gap != 2 || lines < 1) {
    Canvas::DrawBars(bars, count, lines, gap);
    return;
  }
  constexpr int32_t kOthers = 8;
  std::array<BarRect, kOthers + 1> others;
  int32_t n = 0;
  auto paint = [this](const BarRect& b) {
    if (b.X0 <= b.X1) PaintBlock(b.X0, b.X1, b.Y0, b.Y1, b.Pixel);
  };
  auto paintOthers = [&] {
    for (int32_t k = 0; k < n; ++k) paint(others[k]);
    n = 0;
  };
  // The others that reach the rows of `block` lie wholly left or right of
  // it.
  auto hold = [&](const BarRect& block) {
    HeldBar held{block, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    for (int32_t q = 0; q < n; ++q) {
      const BarRect& other = others[q];
      if (other.Y1 < block.Y0 || other.Y0 > block.Y1) continue;
      if (other.X1 < block.X0) {
        held.FreeFrom = std::max(held.FreeFrom, other.X1 + 1);
      } else {
        held.FreeTo = std::min(held.FreeTo, other.X0 - 1);
      }
    }
    return held;
  };
  // A bar that the held block does not take: the held one joins the
  // others, and the bar goes to one of them or to a block of its own.
  auto settle = [&](const BarRect& current, const BarRect& block) {
    if (current.X0 <= current.X1) others[n++] = current;
    int32_t k = 0;
    while (k < n && !Joins(block, others[k])) ++k;
    if (k < n) {
      const BarRect candidate = others[k];
      others[k] = others[--n];
      HeldBar held = hold(candidate);
      if (held.Takes(block)) {
        held.Take(block);
        return held;
      }
      others[n++] = candidate;
    }
    for (k = n - 1; k >= 0; --k) {
      if (Share(block, others[k])) {
        paint(others[k]);
        others[k] = others[--n];
      }
    }
    if (n == kOthers) paintOthers();
    return hold(block);
  };
  // The lines of a bar at row y with the 2-pixel pen cover rows
  // y - 2 (lines - 1) - 1 .. y, unless the rows wrap on the way up.
  const int64_t rise = 2 * (int64_t{lines} - 1);
  uint32_t pixel = penPixel_;
  HeldBar held{kNoBlock, 0, -1};
  for (size_t i = 0; i < count; ++i) {
    const BarSpan& bar = bars[i];
    if (bar.SetsColor) pixel = Opaque(bar.Color);
    // A bar left of the bitmap paints nothing, and the pending blocks share
    // no pixel, so leaving it out changes neither what they paint nor what
    // their order could change.
    if (std::max(bar.X0, bar.X1) < 0) continue;
    const int64_t top = int64_t{bar.Y} - rise;
    const BarRect block{std::min(bar.X0, bar.X1) - int64_t{1}, std::max(bar.X0, bar.X1), top - 1, bar.Y, pixel};
    if (held.Takes(block)) [[likely]] {
      held.Take(block);
      continue;
    }
    if (top < std::numeric_limits<int32_t>::min()) [[unlikely]] {
      paint(held.Block);
      held = {kNoBlock, 0, -1};
      paintOthers();
      penPixel_ = pixel;
      for (int32_t j = 0; j < lines; ++j) {
        const auto y = static_cast<int32_t>(bar.Y - int64_t{2} * j);
        MoveTo(bar.X0, y);
        LineTo(bar.X1, y);
      }
      continue;
    }
    held = settle(held.Block, block);
  }
  paint(held.Block);
  paintOthers();
  // The pen as the last bar's last line leaves it.
  penPixel_ = pixel;
  if (count != 0) {
    penX_ = bars[count - 1].X1;
    penY_ = static_cast<int32_t>(bars[count - 1].Y - rise);
  }
}

}  // namespace lenta
