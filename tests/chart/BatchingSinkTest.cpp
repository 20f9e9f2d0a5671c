// The batching sink: what it hands on for a mix of calls, and pages drawn
// through it rasterised as the same pages drawn call by call.
#include "chart/BatchingSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "chart/ReDraw.h"
#include "chart/VectorCanvas.h"
#include "export/VectorFile.h"
#include "tests/chart/DevicePixels.h"
#include "tests/chart/SyntheticRun.h"

namespace lenta::test {
namespace {

// Keeps what reaches it as one word a call: the kind, the colour, the
// width of a stroke and how many boxes or polylines it holds.
struct CallLog : VectorSink {
  std::vector<std::string> Calls;

  void BeginChart(const ChartPlacement&, int32_t, int32_t) override { Calls.push_back("begin"); }
  void EndChart() override { Calls.push_back("end"); }
  void FillBoxes(const std::vector<VectorBox>& boxes, RgbColor color) override {
    Calls.push_back("F" + std::to_string(color) + "x" + std::to_string(boxes.size()));
  }
  void StrokePath(const VectorPath& path, double width, StrokeEnds, RgbColor color) override {
    Calls.push_back("S" + std::to_string(color) + "w" + std::to_string(static_cast<int>(width)) + "x" +
                    std::to_string(path.Starts.size()));
  }
  void PageText(double, double, double, std::string_view text, RgbColor) override {
    Calls.push_back("T" + std::string(text));
  }
};

VectorPath Polyline(std::initializer_list<VectorPoint> points) {
  VectorPath path;
  path.Starts.push_back(0);
  path.Points.assign(points);
  return path;
}

TEST(BatchingSink, HandsOnAColoursShapesAsOneFillAndOneStrokeAPen) {
  const VectorBox box{1, 1, 3, 3};
  const VectorPath line = Polyline({{0, 0}, {5, 0}, {5, 5}});
  const VectorPath slant = Polyline({{0, 0}, {5, 0}, {6, 5}});
  const VectorPath far = Polyline({{20, 0}, {25, 0}, {26, 5}});
  const struct Case {
    const char* name;
    std::function<void(VectorSink&)> draw;
    std::vector<std::string> handed;
  } cases[] = {
      {"one colour, mixed",
       [&](VectorSink& s) {
         s.StrokePath(line, 1, StrokeEnds::Butt, 0);
         s.FillBoxes({box, box}, 0);
         s.StrokePath(line, 1, StrokeEnds::Butt, 0);
         s.FillBoxes({box}, 0);
       },
       {"begin", "F0x3", "S0w1x2", "end"}},
      {"colours keep their order",
       [&](VectorSink& s) {
         s.StrokePath(line, 1, StrokeEnds::Butt, 0);
         s.FillBoxes({box}, 255);
         s.StrokePath(line, 1, StrokeEnds::Butt, 0);
       },
       {"begin", "S0w1x1", "F255x1", "S0w1x1", "end"}},
      {"another pen in the colour",
       [&](VectorSink& s) {
         s.StrokePath(line, 1, StrokeEnds::Butt, 0);
         s.StrokePath(line, 3, StrokeEnds::Butt, 0);
         s.StrokePath(line, 3, StrokeEnds::Butt, 0);
       },
       {"begin", "S0w1x1", "S0w3x2", "end"}},
      {"slanted lines share a path with lines apart",
       [&](VectorSink& s) {
         s.StrokePath(slant, 1, StrokeEnds::Butt, 0);
         s.StrokePath(far, 1, StrokeEnds::Butt, 0);
         s.StrokePath(slant, 1, StrokeEnds::Butt, 0);  // over the first
       },
       {"begin", "S0w1x2", "S0w1x1", "end"}},
      {"another pen apart",
       [&](VectorSink& s) {
         s.StrokePath(slant, 2, StrokeEnds::Square, 0);
         s.StrokePath(far, 4, StrokeEnds::Round, 0);
         s.StrokePath(line, 2, StrokeEnds::Square, 0);
       },
       {"begin", "S0w2x1", "S0w4x1", "S0w2x1", "end"}},
      {"nothing drawn", [&](VectorSink& s) { s.FillBoxes({}, 0); s.StrokePath(VectorPath{}, 1, StrokeEnds::Butt, 0); },
       {"begin", "end"}},
  };
  for (const Case& c : cases) {
    CallLog log;
    BatchingSink batch(log);
    batch.BeginChart({}, 10, 10);
    c.draw(batch);
    batch.EndChart();
    EXPECT_EQ(log.Calls, c.handed) << c.name;
  }

  // Texts and Flush hand on what came before them, outside a chart too.
  CallLog log;
  BatchingSink batch(log);
  batch.FillBoxes({box}, 7);
  batch.PageText(0, 0, 9, "a", 0);
  batch.FillBoxes({box}, 7);
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"F7x1", "Ta"}));
  batch.Flush();
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"F7x1", "Ta", "F7x1"}));
}

// What `draw` paints on a chart of width x height pixels, each chart pixel
// pixelWidth x pixelHeight device pixels, edges unblended: through a
// batching sink or call by call.
Bitmap Rasterised(int32_t width, int32_t height, double pixelWidth, double pixelHeight, bool batched,
                  const std::function<void(VectorSink&)>& draw) {
  const auto w = static_cast<int32_t>(std::ceil(width * pixelWidth));
  const auto h = static_cast<int32_t>(std::ceil(height * pixelHeight));
  return RasteriseVector(w, h, false, [&](VectorSink& sink) {
    BatchingSink batch(sink);
    VectorSink& target = batched ? static_cast<VectorSink&>(batch) : sink;
    target.BeginChart({0, 0, pixelWidth, pixelHeight}, width, height);
    draw(target);
    target.EndChart();
  });
}

// Boxes and polylines of every pen the canvas strokes with, along the rows
// and columns and slanted, in a few colours, overlapping one another and
// turning back, each colour drawn in several calls between the others.
TEST(BatchingSink, ShapesRasteriseAsTheirCallsOneByOne) {
  constexpr int32_t kWidth = 30, kHeight = 30;
  constexpr RgbColor kColors[] = {clBlack, clRed, clYellow};
  constexpr StrokeEnds kEnds[] = {StrokeEnds::Butt, StrokeEnds::Square, StrokeEnds::Round};
  const struct {
    double PixelWidth, PixelHeight;
  } devices[] = {{kPageColumnPx, kPageRowPx}, {3, 3}, {1, 1}};
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    std::mt19937 random(seed);
    auto below = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    auto coordinate = [&] { return below(4 * (kWidth + 4)) / 4.0 - 2; };
    auto draw = [&](VectorSink& sink) {
      random.seed(seed);
      for (int call = 0; call < 40; ++call) {
        const RgbColor color = kColors[below(8) == 0 ? below(3) : 0];
        if (below(2) == 0) {
          std::vector<VectorBox> boxes;
          for (int b = below(4); b >= 0; --b) {
            const double left = coordinate(), top = coordinate();
            boxes.push_back({left, top, left + 1 + below(3), top + 1 + below(4)});
          }
          sink.FillBoxes(boxes, color);
          continue;
        }
        VectorPath path;
        for (int line = below(3); line >= 0; --line) {
          path.Starts.push_back(static_cast<uint32_t>(path.Points.size()));
          const bool straight = below(2) == 0;
          for (int p = 1 + below(4); p >= 0; --p) {
            VectorPoint point{coordinate(), coordinate()};
            if (straight && p % 2 == 0 && !path.Points.empty()) point.X = path.Points.back().X;
            if (straight && p % 2 != 0 && !path.Points.empty()) point.Y = path.Points.back().Y;
            path.Points.push_back(point);
          }
        }
        const int32_t pen = 1 + below(3);
        sink.StrokePath(path, pen, kEnds[pen - 1], color);
      }
    };
    for (const auto& d : devices) {
      const Bitmap oneByOne = Rasterised(kWidth, kHeight, d.PixelWidth, d.PixelHeight, false, draw);
      const Bitmap batched = Rasterised(kWidth, kHeight, d.PixelWidth, d.PixelHeight, true, draw);
      ASSERT_EQ(DifferingPixels(oneByOne, batched), 0)
          << "seed " << seed << ", device pixels " << d.PixelWidth << " x " << d.PixelHeight;
    }
  }
}

// Whole charts of a long run as a page at 1 mm per km draws them.
TEST(BatchingSink, AChartRasterisesAsItsCallsOneByOneAtSixHundredDpi) {
  const lenta::Run run = SyntheticRun(20000);
  for (const bool realTape : {false, true}) {
    View view = StartView();
    view.Scale = 250;
    KmInit(view, view.Scale, "0", true);
    auto draw = [&](VectorSink& sink) {
      VectorCanvas canvas(sink, 120, 601);
      ReDraw(run, view, canvas, {.Scale = 250, .RealTape = realTape}, -20);
      canvas.Finish();
    };
    const Bitmap oneByOne = Rasterised(120, 601, kPageColumnPx, kPageRowPx, false, draw);
    const Bitmap batched = Rasterised(120, 601, kPageColumnPx, kPageRowPx, true, draw);
    EXPECT_EQ(DifferingPixels(oneByOne, batched), 0) << (realTape ? "real tape" : "chart");
  }
}

}  // namespace
}  // namespace lenta::test
