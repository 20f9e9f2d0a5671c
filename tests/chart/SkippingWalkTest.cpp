// The redraw with the run summarised in blocks, which passes over blocks
// left of the chart, against the redraw that walks every sample: random
// runs, ordered and stepping back, with codes without a bar of their own
// and hour steps before the view, at random views, also where columns left
// of the chart wrap on the canvas. Same pixels, and the same pen afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "chart/RasterCanvas.h"
#include "chart/ReDraw.h"
#include "data/Loader.h"
#include "data/SampleBlocks.h"
#include "tests/chart/ForwardingCanvas.h"

namespace lenta {
namespace {

constexpr int32_t kWidth = 160;
// The kilometre grid of every view: no shift, every line labelled 0.
const View grid;
constexpr int32_t kHeight = 601;

// A run of `count` samples: one a second, 5 to 35 m apart with stops, codes
// held for a while (a quarter of them above kLastColourCode), and, when
// `backward`, now and then a step back by up to `reach` metres.
lenta::Run RandomRun(std::mt19937& rng, int32_t count, bool backward, float reach) {
  lenta::Run state;
  state.Samples.assign(static_cast<size_t>(count), TSample{});
  state.SampleCount = count;
  std::uniform_int_distribution<int32_t> pick(0, 999);
  float distance = static_cast<float>(pick(rng));
  int32_t clock = pick(rng) * 60 + pick(rng) % 60;
  uint16_t code = 0;
  uint16_t step = 0;
  for (int32_t k = 1; k < count; ++k) {
    TSample& s = state.Samples[static_cast<size_t>(k)];
    if (pick(rng) < 20) code = static_cast<uint16_t>(pick(rng) < 250 ? 8 + pick(rng) % 8 : pick(rng) % 8);
    if (pick(rng) < 30) step = static_cast<uint16_t>(pick(rng) % 5);
    const bool stopped = (k / 700) % 5 == 4;
    distance += stopped ? 0.0f : 5.0f + static_cast<float>(pick(rng) % 300) / 10.0f;
    if (backward && pick(rng) < 2) distance -= reach * static_cast<float>(pick(rng)) / 1000.0f;
    clock = (clock + 1) % 86400;
    s.Distance = distance;
    s.Speed = stopped ? 0.0f : static_cast<float>(40 + pick(rng) % 80);
    s.AuxValue = static_cast<float>(pick(rng) % 700) / 10.0f;
    s.IndicationCode = code;
    s.StepValue = step;
    s.Minutes = static_cast<uint16_t>(clock / 60);
    s.Seconds = static_cast<uint16_t>(clock % 60);
  }
  return state;
}

// Forwards the plain calls to a raster canvas, counting the lines.
class CountingCanvas final : public ForwardingCanvas {
 public:
  using ForwardingCanvas::ForwardingCanvas;
  void LineTo(int32_t x, int32_t y) override {
    ++lines_;
    ForwardingCanvas::LineTo(x, y);
  }
  int64_t Lines() const { return lines_; }

 private:
  int64_t lines_ = 0;
};

struct Drawn {
  Bitmap Image{kWidth, kHeight};
  int64_t Lines = 0;  // through the plain calls; 0 on the raster canvas's own
};

// Draws the view, on the raster canvas itself or through its plain calls,
// and then a line from where the pen was left, with the pen as it was left.
Drawn Draw(const lenta::Run& run, const View& view, const ViewSettings& settings, int32_t offset, bool plain) {
  Drawn drawn;
  RasterCanvas canvas(drawn.Image);
  if (plain) {
    CountingCanvas counting(canvas);
    ReDraw(run, view, counting, settings, offset);
    drawn.Lines = counting.Lines();
  } else {
    ReDraw(run, view, canvas, settings, offset);
  }
  canvas.LineTo(kWidth / 2, kHeight / 2);
  return drawn;
}

// Expects the run with its block summary (`run`) to paint the view as the one
// without (`full`), on the raster canvas and through its plain calls, with no
// more lines; true when it drew fewer.
bool SkipsAlike(const lenta::Run& run, const lenta::Run& full, const ViewSettings& settings, int32_t offset,
                const std::string& where) {
  EXPECT_EQ(Draw(run, grid, settings, offset, false).Image.Pixels, Draw(full, grid, settings, offset, false).Image.Pixels)
      << where;
  const Drawn skipping = Draw(run, grid, settings, offset, true);
  const Drawn walked = Draw(full, grid, settings, offset, true);
  EXPECT_EQ(skipping.Image.Pixels, walked.Image.Pixels) << where;
  EXPECT_LE(skipping.Lines, walked.Lines) << where;
  return skipping.Lines < walked.Lines;
}

TEST(SkippingWalk, PaintsAsTheFullWalk) {
  constexpr int kRounds = 20;
  constexpr int kViews = 6;
  std::mt19937 rng(4409);
  std::uniform_int_distribution<int32_t> pick(0, 999);
  const char* const scales[] = {"1", "3", "25", "100", "1000", "-7"};
  int32_t fewer = 0;  // views drawn with fewer lines than the full walk draws
  for (int round = 0; round < kRounds; ++round) {
    const bool backward = round % 2 == 1;
    const int32_t count = 9000 + pick(rng) * 30;
    lenta::Run run = RandomRun(rng, count, backward, 2000.0f + static_cast<float>(pick(rng)) * 200.0f);
    const lenta::Run full = run;
    run.Blocks = SummariseSamples(run.Samples);
    for (int v = 0; v < kViews; ++v) {
      const char* scale = scales[pick(rng) % 6];
      const auto s = static_cast<float>(std::stoi(scale));
      const float at = run.Samples[std::uniform_int_distribution<size_t>(1, static_cast<size_t>(count) - 1)(rng)].Distance;
      const int32_t offset = static_cast<int32_t>(-at / s) + pick(rng) % kWidth - kWidth / 2;
      const ViewSettings settings{std::stoi(scale), pick(rng) < 300, pick(rng) < 500};
      const std::string where = "round " + std::to_string(round) + " view " + std::to_string(v) + " scale " +
                                scale + " offset " + std::to_string(offset);
      fewer += SkipsAlike(run, full, settings, offset, where);
    }
  }
  // Views beyond the first blocks of their run pass over some of them.
  EXPECT_GT(fewer, kRounds * kViews / 5);
}

// The run of RandomRun with its distances moved to where, at `scale` and
// `offset`, their columns pass column -2^31, after the first block: they
// start 150,000 to 200,000 pixels left of it and go on 0 to 60 pixels a
// sample, and, when `backward`, now and then step back by up to 6,000
// pixels, so that they pass it again and again. Left of -2^31
// the canvas, which takes the low 32 bits, sees a column right of the chart,
// so a line from there to a column just right of -2^31 crosses the bitmap.
lenta::Run RunAcrossTheWrap(std::mt19937& rng, int32_t count, bool backward, int32_t scale, int32_t offset) {
  lenta::Run state = RandomRun(rng, count, false, 0);
  std::uniform_int_distribution<int32_t> pick(0, 999);
  int64_t column = std::numeric_limits<int32_t>::min() - int64_t{150'000} - pick(rng) * 50;
  for (int32_t k = 1; k < count; ++k) {
    column += pick(rng) % 61;
    if (backward && pick(rng) < 3) column -= pick(rng) * 6;
    const long double metres = static_cast<long double>(column - offset) * scale;
    state.Samples[static_cast<size_t>(k)].Distance = static_cast<float>(metres);
  }
  return state;
}

TEST(SkippingWalk, PaintsAsTheFullWalkWhereColumnsWrap) {
  constexpr int kViews = 3;
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  std::mt19937 rng(2231);
  std::uniform_int_distribution<int32_t> pick(0, 999);
  int32_t fewer = 0;
  int32_t views = 0;
  // Views within 4,000 pixels of either end of the 32-bit columns. Near
  // +2^31 the run's columns reach -2^31 from distances near -2^32 * scale.
  for (const int32_t edge : {kMin, kMax}) {
    for (const char* scale : {"1", "3", "25", "1000", "-1", "-7"}) {
      for (const bool backward : {false, true}) {
        const int32_t s = std::stoi(scale);
        const int32_t count = 9000 + pick(rng) * 20;
        const int32_t at = edge == kMin ? kMin + 2000 : kMax - 2000;
        lenta::Run run = RunAcrossTheWrap(rng, count, backward, s, at);
        const lenta::Run full = run;
        run.Blocks = SummariseSamples(run.Samples);
        for (int v = 0; v < kViews; ++v) {
          const int32_t offset = at - 2000 + pick(rng) * 4;
          const ViewSettings settings{s, pick(rng) < 500, pick(rng) < 500};
          const std::string where = std::string("scale ") + scale + " offset " + std::to_string(offset) +
                                    (backward ? " stepping back" : " ordered") + (settings.RealTape ? " real tape" : "");
          fewer += SkipsAlike(run, full, settings, offset, where);
          ++views;
        }
      }
    }
  }
  // Stretches between -2^31 and the chart are still passed over.
  EXPECT_GT(fewer, views / 4);
}

// A loaded run whose distance goes negative, drawn where its columns pass
// -2^31 soon after the start.
TEST(SkippingWalk, PaintsTheRunThatGoesBackPastTheWrapAsTheFullWalk) {
  std::string text = "0#10#0#0#0#0#0\n";
  for (int k = 1; k < 90; ++k) {
    text += "-20#10#0#" + std::to_string(k % 60) + "#" + std::to_string(1 + k % 7) + "#" + std::to_string(k % 3) +
            "#10\n";
  }
  const std::shared_ptr<const lenta::Run> run = InstallRun(LoadRecordingBytes(text));
  lenta::Run full = *run;
  full.Blocks = SampleBlocks{};
  struct Case {
    const char* Scale;
    int32_t Offset;
    bool RealTape;
    bool CountUp;
    float GridShift;
  };
  const Case cases[] = {
      {"1", -2147482948, false, true, 0},
      {"3", -2147483348, true, true, 0},
      {"1", -2147482148, false, false, 0},
      {"1", std::numeric_limits<int32_t>::min(), false, true, 3},
      {"25", std::numeric_limits<int32_t>::min(), true, false, -5},
  };
  View view;
  for (const Case& c : cases) {
    view.GridShift = c.GridShift;
    const ViewSettings settings{std::stoi(c.Scale), c.RealTape, c.CountUp};
    const std::string where = std::string("scale ") + c.Scale + " offset " + std::to_string(c.Offset);
    EXPECT_EQ(Draw(*run, view, settings, c.Offset, false).Image.Pixels,
              Draw(full, view, settings, c.Offset, false).Image.Pixels)
        << where;
    EXPECT_EQ(Draw(*run, view, settings, c.Offset, true).Image.Pixels,
              Draw(full, view, settings, c.Offset, true).Image.Pixels)
        << where;
  }
}

// A summary belongs to the samples it was made of: a run built by hand whose
// table grew after it was summarised is walked sample by sample.
TEST(SkippingWalk, PassesOverNothingWhereTheSummaryDoesNotCoverTheRun) {
  std::mt19937 rng(77);
  lenta::Run run = RandomRun(rng, 3 * kSampleBlock, false, 0);
  run.Blocks = SummariseSamples(run.Samples);
  // Samples appended at the start of the run: the summary's blocks no
  // longer hold the samples at their places.
  run.Samples.insert(run.Samples.begin() + 1, kSampleBlock, run.Samples[1]);
  run.SampleCount = static_cast<int32_t>(run.Samples.size());
  ASSERT_FALSE(run.Blocks.Covers(run.Samples));
  lenta::Run full = run;
  full.Blocks = SampleBlocks{};
  const float at = run.Samples[static_cast<size_t>(run.SampleCount) - 10].Distance;
  for (const char* scale : {"1", "25"}) {
    const int32_t offset = -static_cast<int32_t>(at / static_cast<float>(std::stoi(scale)));
    const ViewSettings settings{std::stoi(scale), false, true};
    const Drawn drawn = Draw(run, grid, settings, offset, true);
    const Drawn walked = Draw(full, grid, settings, offset, true);
    EXPECT_EQ(drawn.Image.Pixels, walked.Image.Pixels) << scale;
    EXPECT_EQ(drawn.Lines, walked.Lines) << scale;
  }
}

}  // namespace
}  // namespace lenta
