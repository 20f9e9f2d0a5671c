#pragma once
// What a vector page is drawn with: filled boxes, stroked polylines and a
// line of text, in the colours of the chart. The cairo documents of
// export/VectorFile.h implement it, and so does the window's printer. A chart's
// calls come between BeginChart and EndChart, in chart pixels; the sink maps
// them onto the page by the placement and clips them to the chart.
#include <cstdint>
#include <string_view>
#include <vector>

#include "chart/Colors.h"

namespace lenta {

struct VectorPoint {
  double X = 0;
  double Y = 0;
};

// [Left, Right) x [Top, Bottom).
struct VectorBox {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
};

// Where a chart lies on its page, in points: chart pixel (x, y) covers
// [Left + x * PixelWidth, Left + (x + 1) * PixelWidth) across and the same
// with Top and PixelHeight down. Pixels need not be square.
struct ChartPlacement {
  double Left = 0;
  double Top = 0;
  double PixelWidth = 1;
  double PixelHeight = 1;
};

// Polylines, each the points from its start to the next one's.
struct VectorPath {
  std::vector<VectorPoint> Points;
  std::vector<uint32_t> Starts;

  bool Empty() const { return Starts.empty(); }
  void Clear() {
    Points.clear();
    Starts.clear();
  }
};

enum class StrokeEnds {
  Butt,    // the stroke ends square at its end points
  Square,  // ends square half a width beyond its end points, joins round
  Round,   // round ends and joins: the pen is a disc moved along the path
};

class VectorSink {
 public:
  virtual ~VectorSink() = default;

  // Chart pixels from here to EndChart, clipped to [0, width) x [0, height).
  virtual void BeginChart(const ChartPlacement& placement, int32_t width, int32_t height) = 0;
  virtual void EndChart() = 0;

  virtual void FillBoxes(const std::vector<VectorBox>& boxes, RgbColor color) = 0;
  // A pen `width` chart pixels across, in the chart's pixels: under pixels
  // that are not square it is an ellipse of the pixel's shape.
  virtual void StrokePath(const VectorPath& path, double width, StrokeEnds ends, RgbColor color) = 0;

  // A line of text outside any chart, in page points: its baseline starts at
  // (x, baseline), `size` points high.
  virtual void PageText(double x, double baseline, double size, std::string_view utf8, RgbColor color) = 0;
};

}  // namespace lenta
