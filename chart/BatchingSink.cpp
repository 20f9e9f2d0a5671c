#include "chart/BatchingSink.h"

#include <algorithm>

namespace lenta {
namespace {

// What one gathered fill or stroke holds at most before it is handed on; it
// bounds the memory and changes nothing on the page.
constexpr size_t kMaxGathered = size_t{1} << 18;

}  // namespace

void BatchingSink::Flush() {
  if (!boxes_.empty()) sink_.FillBoxes(boxes_, color_);
  boxes_.clear();
  FlushStroke(straight_);
  for (Stroke& stroke : apart_) FlushStroke(stroke);
  gathering_ = false;
}

void BatchingSink::FlushStroke(Stroke& stroke) {
  if (!stroke.Lines.Empty()) sink_.StrokePath(stroke.Lines, stroke.Width, stroke.Ends, color_);
  stroke.Lines.Clear();
}

void BatchingSink::UseColor(RgbColor color) {
  if (gathering_ && color == color_) return;
  Flush();
  color_ = color;
  gathering_ = true;
}

void BatchingSink::Append(Stroke& stroke, const VectorPath& path, double width, StrokeEnds ends) {
  stroke.Width = width;
  stroke.Ends = ends;
  const auto offset = static_cast<uint32_t>(stroke.Lines.Points.size());
  for (const uint32_t start : path.Starts) stroke.Lines.Starts.push_back(offset + start);
  stroke.Lines.Points.insert(stroke.Lines.Points.end(), path.Points.begin(), path.Points.end());
}

void BatchingSink::BeginChart(const ChartPlacement& placement, int32_t width, int32_t height) {
  Flush();
  sink_.BeginChart(placement, width, height);
}

void BatchingSink::EndChart() {
  Flush();
  sink_.EndChart();
}

void BatchingSink::FillBoxes(const std::vector<VectorBox>& boxes, RgbColor color) {
  if (boxes.empty()) return;
  UseColor(color);
  if (boxes_.size() + boxes.size() > kMaxGathered) {
    sink_.FillBoxes(boxes_, color_);
    boxes_.clear();
  }
  boxes_.insert(boxes_.end(), boxes.begin(), boxes.end());
}

void BatchingSink::StrokePath(const VectorPath& path, double width, StrokeEnds ends, RgbColor color) {
  if (path.Empty()) return;
  UseColor(color);
  bool straight = ends == StrokeEnds::Butt;
  for (size_t i = 0, line = 0; i + 1 < path.Points.size() && straight; ++i) {
    while (line < path.Starts.size() && path.Starts[line] <= i) ++line;
    // No line joins the last point of a polyline to the next one's first.
    if (line < path.Starts.size() && path.Starts[line] == i + 1) continue;
    straight = path.Points[i].X == path.Points[i + 1].X || path.Points[i].Y == path.Points[i + 1].Y;
  }
  if (straight) {
    if (!straight_.Lines.Empty() && (width != straight_.Width || ends != straight_.Ends ||
                                     straight_.Lines.Points.size() + path.Points.size() > kMaxGathered))
      FlushStroke(straight_);
    Append(straight_, path, width, ends);
    return;
  }
  // The pen reaches less than its width from the points, whatever its ends
  // and the shape of the chart's pixels.
  double left = path.Points.front().X, right = left;
  for (const VectorPoint& p : path.Points) {
    left = std::min(left, p.X);
    right = std::max(right, p.X);
  }
  left -= width;
  right += width;
  // A path whose lines all end before this one's reach begins; failing one,
  // the one that reaches least far goes on first and takes it.
  Stroke* target = nullptr;
  for (Stroke& stroke : apart_) {
    if (stroke.Lines.Empty() || stroke.Right < left) {
      if (!stroke.Lines.Empty() &&
          (stroke.Width != width || stroke.Ends != ends ||
           stroke.Lines.Points.size() + path.Points.size() > kMaxGathered))
        FlushStroke(stroke);
      target = &stroke;
      break;
    }
  }
  if (target == nullptr) {
    target = &*std::min_element(apart_.begin(), apart_.end(),
                                [](const Stroke& a, const Stroke& b) { return a.Right < b.Right; });
    FlushStroke(*target);
  }
  Append(*target, path, width, ends);
  target->Right = right;
}

void BatchingSink::PageText(double x, double baseline, double size, std::string_view utf8, RgbColor color) {
  Flush();
  sink_.PageText(x, baseline, size, utf8, color);
}

}  // namespace lenta
