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

void VectorCanvas::StrokeLines() {
  lastEndsAtPen_ = false;
  if (lines_.Empty()) return;
  const StrokeEnds ends = penWidth_ == 1                   ? StrokeEnds::Butt
                          : penWidth_ <= kMaxSquareBrush ? StrokeEnds::Square
                                                         : StrokeEnds::Round;
  sink_.StrokePath(lines_, penWidth_, ends, penColor_);
  lines_.Clear();
}

void VectorCanvas::FlushLines() {
  StrokeLines();
  if (!brushes_.empty()) {
    sink_.FillBoxes(brushes_, penColor_);
    brushes_.clear();
  }
}

void VectorCanvas::BreakLines() {
  // A line of no length whose brush shows sends the lines to the sink.
  VectorBox brush = BrushBox(penX_, penY_);
  if (ClipBox(brush)) StrokeLines();
  lastEndsAtPen_ = false;
}

VectorBox VectorCanvas::BrushBox(int32_t x, int32_t y) const {
  const double centre = (penWidth_ % 2) / 2.0;
  const double half = penWidth_ / 2.0;
  return {x + centre - half, y + centre - half, x + centre + half, y + centre + half};
}

void VectorCanvas::AddBrush(int32_t x, int32_t y, int32_t lastY) { AddBrushes(x, y, x, lastY); }

void VectorCanvas::AddBrushes(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  VectorBox brush = BrushBox(x0, y0);
  const VectorBox far = BrushBox(x1, y1);
  brush.Right = far.Right;
  brush.Bottom = far.Bottom;
  if (!ClipBox(brush)) return;
  if (!brushes_.empty()) {
    // A box that meets the last one along the whole of a side joins it.
    VectorBox& last = brushes_.back();
    const bool sameRows = last.Top == brush.Top && last.Bottom == brush.Bottom;
    const bool sameColumns = last.Left == brush.Left && last.Right == brush.Right;
    if (sameRows && brush.Left <= last.Right && last.Left <= brush.Right) {
      last.Left = std::min(last.Left, brush.Left);
      last.Right = std::max(last.Right, brush.Right);
      return;
    }
    if (sameColumns && brush.Top <= last.Bottom && last.Top <= brush.Bottom) {
      last.Top = std::min(last.Top, brush.Top);
      last.Bottom = std::max(last.Bottom, brush.Bottom);
      return;
    }
  }
  if (brushes_.size() >= kMaxPathPoints) FlushLines();
  brushes_.push_back(brush);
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
    VectorBox brush = BrushBox(x, y);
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

namespace {

using Vertex = VectorCanvas::TraceVertex;

// Whether b lies strictly between a and c along one row or one column.
bool StraightThrough(const Vertex& a, const Vertex& b, const Vertex& c) {
  if (a.Y == b.Y && c.Y == b.Y) return (a.X < b.X && b.X < c.X) || (a.X > b.X && b.X > c.X);
  if (a.X == b.X && c.X == b.X) return (a.Y < b.Y && b.Y < c.Y) || (a.Y > b.Y && b.Y > c.Y);
  return false;
}

// Appends v to a polyline, replacing the last point when it lies on the
// way along a row or a column from the one before to v. (A slanted line
// is left with its points: a renderer rounds the edges of a stroke from
// its points, so one line in place of two slants them a little otherwise.)
void AppendVertex(std::vector<Vertex>& line, const Vertex& v) {
  const size_t n = line.size();
  if (n >= 2 && !line[n - 1].Brush && !v.Move && StraightThrough(line[n - 2], line[n - 1], v)) {
    line[n - 1] = v;
    return;
  }
  line.push_back(v);
}

// Appends the points first .. last of a polyline, all in one column and
// each differing from the one before, as the shortest chain that covers
// what they cover with the pens of 1 and 2 pixels. Those pens cover a
// column's lines as the span of rows from the lowest to the highest point,
// widened at either end by how that end is reached: it differs with whether
// the extreme is a point inside the chain (where the pen turns) or only the
// chain's first or last (where the chain comes from or goes to the next
// column, in the one way that leaves the extreme). So the chain keeps its
// first and last points and, inside, an extreme exactly where the points
// had one inside; when no such chain exists the points stay as they are.
void AppendColumn(std::vector<Vertex>& line, const Vertex* first, const Vertex* last) {
  // A polyline after a break begins where the one before ended.
  if (line.empty() || line.back().X != first->X || line.back().Y != first->Y) AppendVertex(line, *first);
  if (last - first < 2) {
    if (last != first) AppendVertex(line, *last);
    return;
  }
  int32_t low = first->Y, high = first->Y;
  for (const Vertex* v = first; v <= last; ++v) {
    low = std::min(low, v->Y);
    high = std::max(high, v->Y);
  }
  bool lowInside = false, highInside = false;
  for (const Vertex* v = first + 1; v < last; ++v) {
    lowInside = lowInside || v->Y == low;
    highInside = highInside || v->Y == high;
  }
  constexpr int kL = 1, kH = 2;  // the extremes a chain's inside goes through
  constexpr int kChains[][4] = {{0}, {kL, 0}, {kH, 0}, {kL, kH, 0}, {kH, kL, 0}, {kL, kH, kL, 0}, {kH, kL, kH, 0}};
  for (const auto& chain : kChains) {
    bool hasLow = false, hasHigh = false, distinct = true;
    int32_t previous = first->Y;
    size_t length = 0;
    for (; chain[length] != 0; ++length) {
      const int32_t y = chain[length] == kL ? low : high;
      hasLow = hasLow || chain[length] == kL;
      hasHigh = hasHigh || chain[length] == kH;
      distinct = distinct && y != previous;
      previous = y;
    }
    if (!distinct || previous == last->Y || hasLow != lowInside || hasHigh != highInside) continue;
    for (size_t k = 0; k < length; ++k) AppendVertex(line, {first->X, chain[k] == kL ? low : high, false, false});
    AppendVertex(line, *last);
    return;
  }
  for (const Vertex* v = first + 1; v <= last; ++v) AppendVertex(line, *v);
}

}  // namespace

void VectorCanvas::DrawTraceRun() {
  const size_t n = trace_.size();
  // A line of no length ends the polyline at its point and begins another,
  // as its plain call does; its brush is left out where lines cover it.
  reduced_.clear();
  for (size_t i = 0; i < n;) {
    size_t j = i;
    int32_t low = trace_[i].Y, high = trace_[i].Y;
    while (j + 1 < n && trace_[j + 1].X == trace_[i].X) {
      ++j;
      low = std::min(low, trace_[j].Y);
      high = std::max(high, trace_[j].Y);
    }
    // A brush is covered by the lines through its point along a row or a
    // column, which reach a pixel beyond it each way, and by the lines of
    // its column where they reach a pixel above and below it; the others of
    // a column, rows at most two apart, overlap: one box covers them.
    brushRows_.clear();
    for (size_t k = i; k <= j; ++k) {
      const TraceVertex& v = trace_[k];
      const bool through = k > 0 && k + 1 < n && StraightThrough(trace_[k - 1], v, trace_[k + 1]);
      if (v.Brush && !through && !(int64_t{low} <= int64_t{v.Y} - 1 && int64_t{v.Y} + 1 <= int64_t{high}))
        brushRows_.push_back(v.Y);
    }
    std::sort(brushRows_.begin(), brushRows_.end());
    brushSpans_.clear();
    for (size_t k = 0; k < brushRows_.size();) {
      size_t m = k;
      while (m + 1 < brushRows_.size() && int64_t{brushRows_[m + 1]} - brushRows_[m] <= 2) ++m;
      AddBrush(trace_[i].X, brushRows_[k], brushRows_[m]);
      brushSpans_.push_back({brushRows_[k], brushRows_[m]});
      k = m + 1;
    }
    // The column's polylines, from brush to brush. One between two brushes
    // whose rows lie within the rows of one box is covered by that box,
    // which reaches a pixel above and below them as its square ends do;
    // where either reaches the chart's edge both are left as they are.
    for (size_t a = i; a <= j;) {
      size_t b = a;
      int32_t top = trace_[a].Y, bottom = trace_[a].Y;
      while (b < j && (b == a || !trace_[b].Brush)) {
        ++b;
        top = std::min(top, trace_[b].Y);
        bottom = std::max(bottom, trace_[b].Y);
      }
      const int32_t x = trace_[a].X;
      const bool inside = x >= 1 && int64_t{x} + 1 <= width_ && top >= 1 && int64_t{bottom} + 1 <= height_;
      const bool boxed = b > a && inside && trace_[a].Brush && trace_[b].Brush &&
                         std::any_of(brushSpans_.begin(), brushSpans_.end(), [&](const std::pair<int32_t, int32_t>& span) {
                           return span.first <= top && bottom <= span.second;
                         });
      if (boxed) {
        const TraceVertex& from = trace_[a];
        if (reduced_.empty() || reduced_.back().X != from.X || reduced_.back().Y != from.Y) AppendVertex(reduced_, from);
        reduced_.push_back({trace_[b].X, trace_[b].Y, true, true});
      } else {
        AppendColumn(reduced_, &trace_[a], &trace_[b]);
      }
      a = b < j ? b : j + 1;
    }
    i = j + 1;
  }
  // A line along a row or a column from brush to brush, its ends square,
  // covers the box from one brush to the other, and is left to that box
  // inside the chart.
  for (size_t k = 1; k < reduced_.size(); ++k) {
    const TraceVertex& a = reduced_[k - 1];
    TraceVertex& b = reduced_[k];
    if (!a.Brush || !b.Brush || b.Move || (a.X != b.X && a.Y != b.Y)) continue;
    const int32_t left = std::min(a.X, b.X), right = std::max(a.X, b.X);
    const int32_t top = std::min(a.Y, b.Y), bottom = std::max(a.Y, b.Y);
    if (left < 1 || int64_t{right} + 1 > width_ || top < 1 || int64_t{bottom} + 1 > height_) continue;
    AddBrushes(left, top, right, bottom);
    b.Move = true;
  }
  if (reduced_.front().Brush) BreakLines();
  for (size_t k = 1; k < reduced_.size(); ++k) {
    if (reduced_[k].Move) {
      MoveTo(reduced_[k].X, reduced_[k].Y);
    } else {
      LineTo(reduced_[k].X, reduced_[k].Y);
    }
    if (reduced_[k].Brush) BreakLines();
  }
}

void VectorCanvas::TraceTo(const TracePoint* points, size_t count) {
  if (!Reduces()) {
    Canvas::TraceTo(points, count);
    return;
  }
  trace_.assign(1, {penX_, penY_, false, false});
  for (size_t i = 0; i < count; ++i) {
    const TracePoint& p = points[i];
    if (!p.Line) {
      DrawTraceRun();
      MoveTo(p.X, p.Y);
      trace_.assign(1, {p.X, p.Y, false, false});
      continue;
    }
    TraceVertex& last = trace_.back();
    if (p.X == last.X && p.Y == last.Y) {
      // A line of no length: nothing with the 1-pixel pen, a brush with
      // the wider one, which covers whatever the lines at its point do.
      last.Brush = last.Brush || penWidth_ > 1;
      continue;
    }
    trace_.push_back({p.X, p.Y, false, false});
  }
  DrawTraceRun();
}

void VectorCanvas::DrawBars(const BarSpan* bars, size_t count, int32_t lines, int32_t gap) {
  if (!Reduces()) {
    Canvas::DrawBars(bars, count, lines, gap);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const BarSpan& bar = bars[i];
    const RgbColor before = penColor_;
    if (bar.SetsColor) SetPenColor(bar.Color);
    // The bar before it, in the same colour, has painted it already and
    // left the pen where it would leave it.
    if (i > 0 && penColor_ == before && bar.X0 == bars[i - 1].X0 && bar.X1 == bars[i - 1].X1 &&
        bar.Y == bars[i - 1].Y)
      continue;
    // A bar of no length is the brushes of its lines alone, kept with the
    // others: one box where they meet, as they do up to the brush's height
    // apart.
    const bool brushes = bar.X0 == bar.X1 && penWidth_ > 1;
    const bool meet = std::llabs(int64_t{gap}) <= penWidth_;
    int32_t low = bar.Y, high = bar.Y;
    for (int32_t j = 0; j < lines; ++j) {
      const auto y = static_cast<int32_t>(bar.Y - static_cast<int64_t>(gap) * j);
      MoveTo(bar.X0, y);
      if (!brushes) {
        LineTo(bar.X1, y);
        continue;
      }
      BreakLines();
      if (!meet) AddBrush(bar.X0, y, y);
      low = std::min(low, y);
      high = std::max(high, y);
    }
    if (brushes && meet) AddBrush(bar.X0, low, high);
  }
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
  // The ink of each glyph row as boxes of its runs of set bits, a run that
  // the row above has in the same columns joined to that one's box.
  boxes_.clear();
  int64_t left = x;
  for (unsigned char c : text) {
    if ((c & 0xC0u) == 0x80u) continue;
    const GlyphRows* glyph = c < 0x80u ? FindGlyph(c) : nullptr;
    if (glyph != nullptr && left + kFontAdvance > 0 && left < width_) {
      const size_t glyphStart = boxes_.size();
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
          if (!ClipBox(ink)) continue;
          const auto above = std::find_if(boxes_.begin() + static_cast<std::ptrdiff_t>(glyphStart), boxes_.end(),
                                          [&ink](const VectorBox& b) {
                                            return b.Bottom == ink.Top && b.Left == ink.Left && b.Right == ink.Right;
                                          });
          if (above != boxes_.end()) {
            above->Bottom = ink.Bottom;
          } else {
            boxes_.push_back(ink);
          }
        }
      }
    }
    left += kFontAdvance;
  }
  if (!boxes_.empty()) sink_.FillBoxes(boxes_, fontColor_);
}

}  // namespace lenta
