#pragma once
// A VectorSink that hands the shapes of one colour on to another sink as a
// few fills and strokes: boxes, and lines of one pen, drawn in the same
// colour one after another in any mix, are gathered until a shape of
// another colour, a text, the end of the chart or Flush. A page description
// then holds a few paths per colour rather than one per call, and a page
// writer spends its time on the points alone.
//
// One opaque colour paints the same wherever it is painted more than once
// and in whatever order, so a page rasterised without blending edges is the
// same pixel for pixel: boxes filled as one path cover what they cover one
// by one, and so do lines of cut ends and mitred joins along the rows and
// columns stroked as the polylines of one path, which a renderer strokes as
// boxes. Any other line a renderer strokes as a polygon, whose outline may
// wind the other way where the pen turns back and so cancel another's in
// one path: such lines share a path only with lines that lie wholly to
// their left, a pen's width apart, in a few paths that the lines of a
// trace, drawn from left to right, take in turn.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "chart/VectorSink.h"

namespace lenta {

class BatchingSink final : public VectorSink {
 public:
  explicit BatchingSink(VectorSink& sink) : sink_(sink) {}
  BatchingSink(const BatchingSink&) = delete;
  BatchingSink& operator=(const BatchingSink&) = delete;

  // Hands on what is gathered; the page is complete on the sink only after
  // this, as after EndChart.
  void Flush();

  void BeginChart(const ChartPlacement& placement, int32_t width, int32_t height) override;
  void EndChart() override;
  void FillBoxes(const std::vector<VectorBox>& boxes, RgbColor color) override;
  void StrokePath(const VectorPath& path, double width, StrokeEnds ends, RgbColor color) override;
  void PageText(double x, double baseline, double size, std::string_view utf8, RgbColor color) override;

 private:
  // The lines of one pen gathered to be stroked as one path.
  struct Stroke {
    VectorPath Lines;
    double Width = 1;
    StrokeEnds Ends = StrokeEnds::Butt;
    double Right = 0;  // where the pen's reach of its lines ends, to the right
  };
  // Makes `color` the colour gathered, handing on another's shapes first.
  void UseColor(RgbColor color);
  void FlushStroke(Stroke& stroke);
  static void Append(Stroke& stroke, const VectorPath& path, double width, StrokeEnds ends);

  static constexpr size_t kApartPaths = 24;

  VectorSink& sink_;
  RgbColor color_ = 0;
  bool gathering_ = false;  // color_ has shapes gathered
  std::vector<VectorBox> boxes_;
  Stroke straight_;                        // lines of cut ends along rows and columns
  std::array<Stroke, kApartPaths> apart_;  // the others, each path's lines apart
};

}  // namespace lenta
