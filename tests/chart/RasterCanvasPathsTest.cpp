// The raster canvas's shortcuts against its general path: lines that lie on
// the bitmap with their brush, and a redraw with the raster canvas's batched
// operations against the same redraw in plain calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "chart/RasterCanvas.h"
#include "chart/ReDraw.h"
#include "data/ScrollRange.h"
#include "tests/chart/ForwardingCanvas.h"
#include "tests/chart/ReferenceLine.h"
#include "tests/chart/SyntheticRun.h"

namespace lenta {
namespace {

constexpr uint32_t kPaper = 0xFF123456u;

// Chains of short lines, each ending where the next begins, with ends near
// and beyond the edges of a 12 x 12 bitmap, in every width the chart uses
// and a few more. Each is drawn on the small bitmap (whole lines and
// clipped ones), on a larger one where all of it lies inside, and by the
// reference.
TEST(RasterCanvasPaths, ShortLinesMatchTheReferenceInsideAndAtTheEdges) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int32_t> start(-4, 15);
  std::uniform_int_distribution<int32_t> step(-3, 3);
  std::uniform_int_distribution<int32_t> widths(1, 6);
  constexpr int32_t kSmall = 12;
  constexpr int32_t kMargin = 10;
  constexpr int32_t kLarge = kSmall + 2 * kMargin;
  for (int n = 0; n < 4000; ++n) {
    const int32_t width = widths(random);
    Bitmap small(kSmall, kSmall, kPaper);
    Bitmap large(kLarge, kLarge, kPaper);
    Bitmap reference(kSmall, kSmall, kPaper);
    RasterCanvas smallCanvas(small);
    RasterCanvas largeCanvas(large);
    smallCanvas.SetPenWidth(width);
    largeCanvas.SetPenWidth(width);
    int32_t x = start(random);
    int32_t y = start(random);
    smallCanvas.MoveTo(x, y);
    largeCanvas.MoveTo(x + kMargin, y + kMargin);
    std::string chain = "width " + std::to_string(width) + " from (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    for (int i = 0; i < 4; ++i) {
      const RgbColor color = Rgb(40 * static_cast<uint32_t>(i), 0, 200);
      smallCanvas.SetPenColor(color);
      largeCanvas.SetPenColor(color);
      const int32_t nx = x + step(random);
      const int32_t ny = y + step(random);
      smallCanvas.LineTo(nx, ny);
      largeCanvas.LineTo(nx + kMargin, ny + kMargin);
      ReferenceLine(reference, 0xFF000000u | color, width, x, y, nx, ny);
      chain += " to (" + std::to_string(nx) + ", " + std::to_string(ny) + ")";
      x = nx;
      y = ny;
    }
    ASSERT_EQ(small.Pixels, reference.Pixels) << chain;
    Bitmap window(kSmall, kSmall);
    for (int32_t wy = 0; wy < kSmall; ++wy) {
      for (int32_t wx = 0; wx < kSmall; ++wx) window.At(wx, wy) = large.At(wx + kMargin, wy + kMargin);
    }
    ASSERT_EQ(window.Pixels, reference.Pixels) << chain;
  }
}

struct RedrawCase {
  const char* Scale;
  int32_t Offset;  // INT32_MIN: scrolled to the end of the run
  bool RealTape;
  bool CountUp;
  int32_t Width, Height;
};

class RasterCanvasRedraw : public ::testing::TestWithParam<RedrawCase> {};

TEST_P(RasterCanvasRedraw, PaintsWhatTheCallsForAnyCanvasPaint) {
  const RedrawCase& c = GetParam();
  lenta::Run run = test::SyntheticRun(6000);
  const int32_t offset = c.Offset != INT32_MIN
                             ? c.Offset
                             : -ScrollRangeMax(run.LastDistance(), std::atoi(c.Scale), c.Width);
  const ViewSettings view{std::atoi(c.Scale), c.RealTape, c.CountUp};
  Bitmap direct(c.Width, c.Height);
  RasterCanvas directCanvas(direct);
  ReDraw(run, test::StartView(), directCanvas, view, offset);
  Bitmap forwarded(c.Width, c.Height);
  RasterCanvas forwardedCanvas(forwarded);
  ForwardingCanvas forwarding(forwardedCanvas);
  ReDraw(run, test::StartView(), forwarding, view, offset);
  // A line from where the redraw left the pen, with its pen, shows that
  // both leave the canvas in the same state.
  directCanvas.LineTo(c.Width / 2, c.Height / 2);
  forwardedCanvas.LineTo(c.Width / 2, c.Height / 2);
  EXPECT_EQ(direct.Pixels, forwarded.Pixels);
}

INSTANTIATE_TEST_SUITE_P(Views, RasterCanvasRedraw,
                         ::testing::Values(RedrawCase{"25", 0, false, true, 985, 601},
                                           RedrawCase{"1", INT32_MIN, false, true, 985, 601},
                                           RedrawCase{"1000", 0, false, true, 985, 601},
                                           RedrawCase{"333", 40, true, false, 985, 601},
                                           RedrawCase{"-25", 700, false, true, 985, 601},
                                           RedrawCase{"5000", -3, true, true, 300, 700},
                                           RedrawCase{"16", -2000, false, false, 7, 9}));

// Runs whose distances go back and forth, jump far out and now and then
// cannot be placed, with indication codes, steps and speeds at random: the
// batched operations must paint, leave the pen and fail as the plain calls.
TEST(RasterCanvasRedraw, RandomRunsPaintAndFailAsForAnyCanvas) {
  std::mt19937 rng(20240611);
  const int32_t scales[] = {1, 7, 25, -40, 1000};
  for (int round = 0; round < 60; ++round) {
    lenta::Run run = test::SyntheticRun(400);
    std::uniform_int_distribution<int> pick(0, 99);
    float distance = 0;
    for (size_t k = 1; k < run.Samples.size(); ++k) {
      TSample& s = run.Samples[k];
      const int p = pick(rng);
      distance += static_cast<float>(pick(rng) - 20) * (round % 3 == 0 ? 5.0f : 0.5f);
      s.Distance = p < 2 ? 3e12f * static_cast<float>(pick(rng) - 50) : distance;
      if (round % 4 == 1 && p == 99) s.Distance = std::numeric_limits<float>::quiet_NaN();
      s.IndicationCode = static_cast<uint16_t>(pick(rng) % 11);
      s.StepValue = static_cast<uint16_t>(pick(rng) % 6);
      s.Speed = static_cast<float>(pick(rng));
    }
    const int32_t offset = pick(rng) * 20 - 1000;
    const ViewSettings view{scales[round % 5], round % 2 == 0, true};
    Bitmap direct(320, 600);
    RasterCanvas directCanvas(direct);
    bool directFailed = false;
    try {
      ReDraw(run, test::StartView(), directCanvas, view, offset);
    } catch (...) {
      directFailed = true;
    }
    Bitmap forwarded(320, 600);
    RasterCanvas forwardedCanvas(forwarded);
    ForwardingCanvas forwarding(forwardedCanvas);
    bool forwardedFailed = false;
    try {
      ReDraw(run, test::StartView(), forwarding, view, offset);
    } catch (...) {
      forwardedFailed = true;
    }
    directCanvas.LineTo(160, 300);
    forwardedCanvas.LineTo(160, 300);
    EXPECT_EQ(directFailed, forwardedFailed) << "round " << round;
    EXPECT_EQ(direct.Pixels, forwarded.Pixels) << "round " << round;
  }
}

}  // namespace
}  // namespace lenta
