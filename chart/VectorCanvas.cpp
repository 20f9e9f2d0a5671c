#include "chart/VectorCanvas.h"

#include <algorithm>
#include <cstdlib>

#include "chart/DigitFont.h"

namespace lenta {
namespace {

// The gathered path goes to the sink once it holds this many points, which
// bounds the memory a long trace takes and changes nothing on the page.
constexpr size_t kMaxPathPoints = size_t{1} << 16;
// The widest pen whose raster brush is its whole square (RasterCanvas.h).
constexpr int32_t kMaxSquareBrush = 3;

// Clips the segment a-b to the box (Liang and Barsky); false when nothing
// of it is left. `aKept` tells whether a stayed where it was.
bool ClipSegment(VectorPoint& a, VectorPoint& b, const VectorBox& box, bool& aKept) {
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  double t0 = 0;
  double t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.X - box.Left, box.Right - a.X, a.Y - box.Top, box.Bottom - a.Y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const VectorPoint from = a;
  aKept = t0 == 0;
  if (t0 > 0) a = {from.X + t0 * dx, from.Y + t0 * dy};
  if (t1 < 1) b = {from.X + t1 * dx, from.Y + t1 * dy};
  return true;
}

}  // namespace

VectorCanvas::VectorCanvas(VectorSink& sink, int32_t width, int32_t height)
    : sink_(sink), width_(width), height_(height) {}

void VectorCanvas::Finish() { FlushLines(); }

void VectorCanvas::SetPenColor(RgbColor color) {
  color &= 0x00FFFFFFu;
  if (color == penColor_) return;
  FlushLines();
  penColor_ = color;
}

void VectorCanvas::SetPenWidth(int32_t width) {
  width = std::clamp(width, 1, kMaxPenWidth);
  if (width == penWidth_) return;
  FlushLines();
  penWidth_ = width;
}

void VectorCanvas::FlushLines() {
  lastEndsAtPen_ = false;
  if (lines_.Empty()) return;
  const StrokeEnds ends = penWidth_ == 1                   ? StrokeEnds::Butt
                          : penWidth_ <= kMaxSquareBrush ? StrokeEnds::Square
                                                         : StrokeEnds::Round;
  sink_.StrokePath(lines_, penWidth_, ends, penColor_);
  lines_.Clear();
}

bool VectorCanvas::ClipBox(VectorBox& box) const {
  box.Left = std::max(box.Left, 0.0);
  box.Top = std::max(box.Top, 0.0);
  box.Right = std::min(box.Right, static_cast<double>(width_));
  box.Bottom = std::min(box.Bottom, static_cast<double>(height_));
  return box.Left < box.Right && box.Top < box.Bottom;
}

void VectorCanvas::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (brushStyle_ != BrushMode::bsSolid) return;
  VectorBox box{static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
                static_cast<double>(bottom)};
  if (!ClipBox(box)) return;
  FlushLines();
  boxes_.assign(1, box);
  sink_.FillBoxes(boxes_, brushColor_);
}

void VectorCanvas::AddSegment(VectorPoint a, VectorPoint b, bool joins) {
  // A pen's width and a little more around the chart: what lies beyond
  // cannot reach it.
  const double margin = penWidth_ + 2.0;
  const VectorBox reach{-margin, -margin, width_ + margin, height_ + margin};
  bool aKept = true;
  const VectorPoint end = b;
  if (!ClipSegment(a, b, reach, aKept)) {
    lastEndsAtPen_ = false;
    return;
  }
  if (!(joins && aKept && lastEndsAtPen_)) {
    if (lines_.Points.size() >= kMaxPathPoints) FlushLines();
    lines_.Starts.push_back(static_cast<uint32_t>(lines_.Points.size()));
    lines_.Points.push_back(a);
  }
  lines_.Points.push_back(b);
  lastEndsAtPen_ = b.X == end.X && b.Y == end.Y;
}

void VectorCanvas::LineTo(int32_t x, int32_t y) {
  const int64_t x0 = penX_;
  const int64_t y0 = penY_;
  penX_ = x;
  penY_ = y;
  const int64_t dx = int64_t{x} - x0;
  const int64_t dy = int64_t{y} - y0;
  if (penWidth_ == 1) {
    if (dx == 0 && dy == 0) {
      lastEndsAtPen_ = false;
      return;
    }
    // Both ends drawn back by half a pixel along the major axis, from the
    // pixels' centres.
    const auto a = static_cast<double>(std::max(std::llabs(dx), std::llabs(dy)));
    const double backX = 0.5 - 0.5 * static_cast<double>(dx) / a;
    const double backY = 0.5 - 0.5 * static_cast<double>(dy) / a;
    AddSegment({static_cast<double>(x0) + backX, static_cast<double>(y0) + backY},
               {static_cast<double>(x) + backX, static_cast<double>(y) + backY}, false);
    lastEndsAtPen_ = false;
    return;
  }
  const double centre = (penWidth_ % 2) / 2.0;
  if (dx == 0 && dy == 0 && penWidth_ <= kMaxSquareBrush) {
    // A line of no length is its brush alone; a page description paints
    // square ends only on a line of some length, so the square is a box.
    const double half = penWidth_ / 2.0;
    VectorBox brush{x + centre - half, y + centre - half, x + centre + half, y + centre + half};
    if (ClipBox(brush)) {
      FlushLines();
      boxes_.assign(1, brush);
      sink_.FillBoxes(boxes_, penColor_);
    }
    lastEndsAtPen_ = false;
    return;
  }
  AddSegment({static_cast<double>(x0) + centre, static_cast<double>(y0) + centre},
             {static_cast<double>(x) + centre, static_cast<double>(y) + centre}, true);
}

void VectorCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  // Each byte that is not a UTF-8 continuation byte begins a character.
  int64_t chars = 0;
  for (unsigned char c : text) chars += (c & 0xC0u) != 0x80u;
  const int64_t right = int64_t{x} + chars * kFontAdvance;
  const int64_t bottom = int64_t{y} + kFontCellHeight;
  if (right <= 0 || x >= width_ || bottom <= 0 || y >= height_) return;
  FlushLines();
  if (brushStyle_ == BrushMode::bsSolid) {
    VectorBox cell{static_cast<double>(x), static_cast<double>(y), static_cast<double>(right),
                   static_cast<double>(bottom)};
    if (ClipBox(cell)) {
      boxes_.assign(1, cell);
      sink_.FillBoxes(boxes_, brushColor_);
    }
  }
  // The ink of each glyph row as boxes of its runs of set bits.
  boxes_.clear();
  int64_t left = x;
  for (unsigned char c : text) {
    if ((c & 0xC0u) == 0x80u) continue;
    const GlyphRows* glyph = c < 0x80u ? FindGlyph(c) : nullptr;
    if (glyph != nullptr && left + kFontAdvance > 0 && left < width_) {
      for (int32_t row = 0; row < kFontCellHeight; ++row) {
        const unsigned bits = (*glyph)[row];
        int32_t col = 0;
        while (col < kFontAdvance) {
          if ((bits & (0x20u >> col)) == 0) {
            ++col;
            continue;
          }
          const int32_t from = col;
          while (col < kFontAdvance && (bits & (0x20u >> col)) != 0) ++col;
          VectorBox ink{static_cast<double>(left + from), static_cast<double>(int64_t{y} + row),
                        static_cast<double>(left + col), static_cast<double>(int64_t{y} + row + 1)};
          if (ClipBox(ink)) boxes_.push_back(ink);
        }
      }
    }
    left += kFontAdvance;
  }
  if (!boxes_.empty()) sink_.FillBoxes(boxes_, fontColor_);
}

}  // namespace lenta
