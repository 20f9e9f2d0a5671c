// The comparison run's speed trace over a finished chart.
#include "chart/ComparisonTrace.h"

#include <gtest/gtest.h>

#include "analysis/Compare.h"
#include "chart/ChartStages.h"
#include "chart/RasterCanvas.h"
#include "chart/ReDraw.h"
#include "data/Loader.h"
#include "tests/chart/SyntheticRun.h"

namespace lenta::test {
namespace {

constexpr uint32_t kBlank = 0xFFFFFFFFu;
constexpr uint32_t kOverlay = 0xFF000000u | kComparisonColor;

Bitmap Blank() { return Bitmap(kChartWidth, kChartHeight, kBlank); }

// The same run twice, at fine and coarse scales and scrolled along the run:
// the overlay covers exactly the main speed trace's pixels, in its colour,
// and over the whole chart it changes nothing else.
TEST(ComparisonTraceTest, TheSameRunLiesOnTheMainSpeedTrace) {
  const auto run = InstallRun(SyntheticRun(60'000));
  const KmCounting km{12, true, nullptr};
  const lenta::Run aligned = AlignToMain(*run, km, km);
  const View view = StartView();
  struct Case {
    int32_t Scale;
    int32_t Offset;
  };
  for (const Case c : {Case{25, 0}, Case{25, -20'000}, Case{1000, 0}, Case{1000, -300}, Case{5, -150'000}}) {
    Bitmap trace = Blank();
    RasterCanvas traceCanvas(trace);
    DrawSpeedTrace(ChartContext{*run, traceCanvas, ChartMapping(c.Offset, c.Scale)});
    Bitmap overlay = Blank();
    RasterCanvas overlayCanvas(overlay);
    DrawComparisonTrace(aligned, overlayCanvas, c.Scale, c.Offset);

    Bitmap chart = Blank();
    RasterCanvas chartCanvas(chart);
    ReDraw(*run, view, chartCanvas, ViewSettings{c.Scale}, c.Offset);
    Bitmap both = chart;
    RasterCanvas bothCanvas(both);
    DrawComparisonTrace(aligned, bothCanvas, c.Scale, c.Offset);

    int64_t tracePixels = 0, wrong = 0, changed = 0;
    for (size_t i = 0; i < trace.Pixels.size(); ++i) {
      const bool onTrace = trace.Pixels[i] != kBlank;
      tracePixels += onTrace;
      wrong += overlay.Pixels[i] != (onTrace ? kOverlay : kBlank);
      wrong += both.Pixels[i] != (onTrace ? kOverlay : chart.Pixels[i]);
      changed += both.Pixels[i] != chart.Pixels[i];
    }
    EXPECT_GT(tracePixels, 1000) << c.Scale << " " << c.Offset;
    EXPECT_EQ(wrong, 0) << c.Scale << " " << c.Offset;
    EXPECT_GT(changed, 0) << c.Scale << " " << c.Offset;
  }
}

// A comparison run that starts a kilometre further along the line lies a
// kilometre to the right: at 25 m/px, 40 columns.
TEST(ComparisonTraceTest, TheOtherRunStandsAtTheMainChartsColumnOfItsKilometre) {
  const auto run = InstallRun(SyntheticRun(3'000));
  const lenta::Run aligned = AlignToMain(*run, KmCounting{1, true, nullptr}, KmCounting{0, true, nullptr});
  Bitmap trace = Blank();
  RasterCanvas traceCanvas(trace);
  DrawSpeedTrace(ChartContext{*run, traceCanvas, ChartMapping(40, 25)});
  Bitmap overlay = Blank();
  RasterCanvas overlayCanvas(overlay);
  DrawComparisonTrace(aligned, overlayCanvas, 25, 0);
  for (size_t i = 0; i < trace.Pixels.size(); ++i) {
    ASSERT_EQ(overlay.Pixels[i], trace.Pixels[i] != kBlank ? kOverlay : kBlank) << i;
  }
}

}  // namespace
}  // namespace lenta::test
