/*
 * Checks how a chart column is turned into a sample and then into the texts of the readout. The
 * two lookups, SampleAt and SampleAtByScan, are held first to hand-worked cases, then to a direct
 * statement of the rule on small random runs; after that the scan serves as the reference for
 * large runs with block summaries. The runs are built by hand, so the sample count, the order flag
 * and the summaries must be set to suit the distances. Record 0 is the origin, samples count from
 * 1, and 0 means no sample.
 */
#include "analysis/Readout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "data/Arith.h"
#include "data/Loader.h"
#include "data/SampleBlocks.h"
#include "scale/KmInit.h"

namespace lenta {
namespace {

const std::string kNone(kNoValue);

// A run with the given distances after the origin record.
lenta::Run RunOf(std::initializer_list<float> distances) {
  // Samples[0] stays as constructed and serves as the origin, and SampleCount includes it. The
  // order flag is only ever cleared here, with the first distance compared against 0, so a
  // negative one counts as a step back.
  lenta::Run run;
  run.Samples.resize(distances.size() + 1);
  size_t i = 1;
  float before = 0;
  for (float d : distances) {
    run.Samples[i++].Distance = d;
    if (d < before) run.DistancesNonDecreasing = false;
    before = d;
  }
  run.SampleCount = static_cast<int32_t>(run.Samples.size());
  return run;
}

struct SampleCase {
  const char* name;
  lenta::Run run;
  int32_t scale;
  int32_t offset;
  int64_t x;
  int32_t sample;
};
void PrintTo(const SampleCase& c, std::ostream* out) { *out << c.name << " at " << c.x; }

class SampleAtTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleAtTest, FindsTheStretchThatHoldsTheColumn) {
  const SampleCase& c = GetParam();
  EXPECT_EQ(SampleAt(c.run, c.scale, c.offset, c.x), c.sample);
  EXPECT_EQ(SampleAtByScan(c.run, c.scale, c.offset, c.x), c.sample);
}

// At 25 m/px, columns 4, 8, 12: sample 1 holds [0, 4], sample 2 (4, 8],
// sample 3 (8, 12].
const lenta::Run kSteady = RunOf({100, 200, 300});
// Columns 4, 8, 6, 12: sample 3 holds [6, 8) going back, sample 4 (6, 12].
const lenta::Run kStepBack = RunOf({100, 200, 150, 300});

// With offset -10 the steady columns become -10, -6, -2 and 2, so x = -5 lies in sample 2's (-6,
// -2]. A negative scale mirrors them to 0, -4, -8 and -12, and -5 is again sample 2. Distances 1,
// 2 and 3 all round to column 0, which sample 1 keeps because the later stretches are empty. 1e38
// / 25 exceeds 64 bits, yet sample 2 must still hold the columns before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleAtTest,
    ::testing::Values(SampleCase{"steady", kSteady, 25, 0, -1, 0}, SampleCase{"steady", kSteady, 25, 0, 0, 1},
                      SampleCase{"steady", kSteady, 25, 0, 4, 1}, SampleCase{"steady", kSteady, 25, 0, 5, 2},
                      SampleCase{"steady", kSteady, 25, 0, 8, 2}, SampleCase{"steady", kSteady, 25, 0, 12, 3},
                      SampleCase{"steady", kSteady, 25, 0, 13, 0}, SampleCase{"scrolled", kSteady, 25, -10, -5, 2},
                      SampleCase{"scrolled", kSteady, 25, 10, 9, 0},
                      // Where stretches overlap, the later sample's bar lies on top.
                      SampleCase{"step back", kStepBack, 25, 0, 5, 2}, SampleCase{"step back", kStepBack, 25, 0, 6, 3},
                      SampleCase{"step back", kStepBack, 25, 0, 7, 4}, SampleCase{"step back", kStepBack, 25, 0, 8, 4},
                      SampleCase{"step back", kStepBack, 25, 0, 13, 0},
                      SampleCase{"negative scale", kSteady, -25, 0, 0, 1},
                      SampleCase{"negative scale", kSteady, -25, 0, -5, 2},
                      SampleCase{"negative scale", kSteady, -25, 0, 1, 0},
                      SampleCase{"negative scale", kSteady, -25, 0, -13, 0},
                      SampleCase{"one column", RunOf({1, 2, 3}), 25, 0, 0, 1},
                      SampleCase{"first far out", RunOf({1000, 1100}), 25, 0, 20, 1},
                      SampleCase{"beyond rounding", RunOf({100, 1e38f}), 25, 0, 1000000, 2},
                      SampleCase{"no samples", RunOf({}), 25, 0, 0, 0}, SampleCase{"scale 0", RunOf({100}), 0, 0, 0, 0}));

TEST(SampleAtTest, NoRunLoaded) {
  const lenta::Run run;
  EXPECT_EQ(SampleAt(run, 25, 0, 0), 0);
  EXPECT_EQ(SampleAtByScan(run, 25, 0, 0), 0);
}

// The definition worked out directly from the columns of the run's
// distances, origin record first.
int32_t Reference(const std::vector<int64_t>& columns, int64_t x) {
  for (size_t i = columns.size() - 1; i >= 1; --i) {
    const int64_t a = columns[i - 1];
    const int64_t b = columns[i];
    const bool first = i == 1;
    // A stretch leaves out its starting column, which belongs to the sample before; only the first
    // includes it, having none before. From 8 back to 6 the columns 6 and 7 are held, and a later
    // stretch with a == b holds nothing.
    const bool holds = a <= b ? ((first ? a <= x : a < x) && x <= b) : (b <= x && (first ? x <= a : x < a));
    if (holds) return static_cast<int32_t>(i);
  }
  return 0;
}

TEST(SampleAtTest, SearchAndScanAgreeWithTheDefinitionOnRandomRuns) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 200; ++round) {
    const bool ordered = round % 2 == 0;
    const int32_t scale = std::uniform_int_distribution<int32_t>(1, 60)(random) * (round % 3 == 0 ? -1 : 1);
    lenta::Run state;
    const int n = std::uniform_int_distribution<int>(1, 200)(random);
    state.Samples.resize(static_cast<size_t>(n) + 1);
    float d = 0;
    // A draw of k moves k / 20 pixels whatever the scale: 120 is 6 px forward, -60 is 3 px back
    // and 10 is half a pixel. The absolute scale keeps ordered distances rising even when the
    // scale is negative.
    for (int i = 1; i <= n; ++i) {
      // Steps of a few pixels, some of them standing still or, when not
      // ordered, going back; some land on half pixels.
      const float step = static_cast<float>(std::uniform_int_distribution<int>(ordered ? 0 : -60, 120)(random)) *
                         static_cast<float>(std::abs(scale)) / 20.0f;
      d += step;
      state.Samples[static_cast<size_t>(i)].Distance = d;
    }
    state.SampleCount = n + 1;
    // The flag is worked out from the finished distances, not from ordered, because a run allowed
    // to step back may by chance never do so.
    state.DistancesNonDecreasing = true;
    for (int i = 1; i <= n; ++i) {
      if (state.Samples[i].Distance < state.Samples[i - 1].Distance) state.DistancesNonDecreasing = false;
    }
    const int32_t offset = std::uniform_int_distribution<int32_t>(-200, 200)(random);
    std::vector<int64_t> columns;
    // The offset is added after rounding. Where ties go to the even neighbour, 0.5 with offset 1
    // gives 0 + 1 = 1, while rounding 1.5 would give 2.
    for (const TSample& s : state.Samples) columns.push_back(offset + Round(static_cast<Extended>(s.Distance) / scale));
    for (int64_t x = -700; x <= 700; x += 4) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " scale " << scale << " x " << x);
      const int32_t expected = Reference(columns, x);
      ASSERT_EQ(SampleAtByScan(state, scale, offset, x), expected);
      ASSERT_EQ(SampleAt(state, scale, offset, x), expected);
    }
  }
}

// Runs of several summary blocks whose distances step back, in four kinds:
// small steps back every few samples; rare steps back by kilometres; NaNs
// of either sign, infinities, huge values and zeros of either sign among
// the distances; a run that goes to and fro over the same few hundred
// metres. The lookup that passes over blocks by the summary gives the
// scan's answer at columns at and beside the samples', anywhere in the
// run's range and at the far edges.
TEST(SampleAtTest, PassingOverBlocksGivesTheScansAnswer) {
  std::mt19937 random(5150);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const float kNan = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  const float oddities[] = {kNan, -kNan, kInf, -kInf, 3e38f, -3e38f, 1e20f, -1e20f, 0.0f, -0.0f, 1e-40f};
  constexpr int64_t kFar = int64_t{1} << 62;
  for (int round = 0; round < 40; ++round) {
    const int kind = round % 4;
    const int32_t scale = pick(1, 1000) * (round % 3 == 0 ? -1 : 1);
    lenta::Run state;
    const int n = pick(5000, 40000);
    state.Samples.resize(static_cast<size_t>(n) + 1);
    float d = static_cast<float>(pick(-5000, 5000));
    for (int i = 1; i <= n; ++i) {
      // The signed scale makes the columns, not the distances, move mostly to the right: k * scale
      // / 20 metres is k / 20 pixels for either sign. Kind 1 also steps back at each multiple of
      // kSampleBlock, by up to 4000 pixels, so that long stretches cross from block to block.
      float step = static_cast<float>(pick(kind == 0 ? -60 : 0, 120)) * static_cast<float>(scale) / 20.0f;
      if (kind == 1 && (pick(0, 999) < 2 || i % kSampleBlock == 0)) {
        step = -static_cast<float>(pick(1, 40000)) * static_cast<float>(scale) / 10.0f;
      }
      if (kind == 3) step = static_cast<float>(pick(-50, 50));
      d += step;
      // An oddity replaces just the stored distance. Added to d, a NaN or an infinity would spoil
      // all the distances after it.
      float stored = d;
      if (kind == 2 && pick(0, 99) < 2) stored = oddities[pick(0, 10)];
      state.Samples[static_cast<size_t>(i)].Distance = stored;
    }
    // Now and then the table holds more samples than the run counts.
    state.SampleCount = pick(0, 3) == 0 ? pick(1, n + 1) : n + 1;
    state.DistancesNonDecreasing = false;
    // The summary covers the whole table, including samples past SampleCount, so the lookup must
    // not answer with one the run does not count. It has to be made after the last distance is
    // written.
    state.Blocks = SummariseSamples(state.Samples);
    const int32_t offset = pick(0, 9) == 0 ? std::numeric_limits<int32_t>::min() : pick(-300000, 300000);
    // Values that Round could not fit into 64 bits become 0, which is harmless because the result
    // only chooses where to look. The bound of 1e18 also leaves room for the offset and for the
    // sum before + at below.
    auto columnOf = [&](float distance) {
      const Extended q = static_cast<Extended>(distance) / scale;
      if (std::isnan(distance) || q >= 1e18L || q <= -1e18L) return int64_t{0};
      return offset + Round(q);
    };
    std::vector<int64_t> xs = {kFar - 1, kFar, 1 - kFar, -kFar, std::numeric_limits<int64_t>::max(),
                               std::numeric_limits<int64_t>::min(), offset, int64_t{offset} - 1};
    // About the stretches that cross from one block into the next.
    for (int i = kSampleBlock; i <= n; i += kSampleBlock) {
      const int64_t before = columnOf(state.Samples[static_cast<size_t>(i) - 1].Distance);
      const int64_t at = columnOf(state.Samples[static_cast<size_t>(i)].Distance);
      for (const int64_t x : {before - 1, before, before + 1, (before + at) / 2, at - 1, at, at + 1}) xs.push_back(x);
    }
    for (int k = 0; k < 150; ++k) {
      const int64_t at = columnOf(state.Samples[static_cast<size_t>(pick(0, n))].Distance);
      xs.push_back(at + pick(-1, 1));
      xs.push_back(at + pick(-500, 500));
    }
    for (const int64_t x : xs) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " scale " << scale << " offset " << offset << " x "
                                        << x);
      ASSERT_EQ(SampleAt(state, scale, offset, x), SampleAtByScan(state, scale, offset, x));
    }
  }
}

TEST(ReadoutTest, ShowsTheSampleAndPositionUnderAColumn) {
  const std::shared_ptr<const lenta::Run> run = InstallRun(
      LoadRecordingBytes("0#10#30#14#0#0#0\n12.5#10#30#15#1#2#3.5\n13#10#31#0#3#2#4\n13.5#10#31#1#5#1#4.25\n"));
  KmTable table;
  KmInit(table, 25, "0", true);
  // Distances 8.1, 752.0 and 769.2 m: columns 0, 30 and 31.
  struct Case {
    int64_t x;
    Readout readout;
  };
  // The kilometre comes from the column and the rest from the sample under it: column 30 reads 30
  // * 25 = 750 m although its sample lies at 752.0 m. Column 32 is past the last sample but still
  // on the grid, so just the kilometre remains; -1 is off both. Speeds are m/s times 3.6, as in
  // 12.5 * 3.6 = 45.0.
  const Case cases[] = {
      {0, {"0.000", "10:30:15", "45.0", "3.5", "1", "2"}},
      {30, {"0.750", "10:31:00", "46.8", "4", "3", "2"}},
      {31, {"0.775", "10:31:01", "48.6", "4.25", "5", "1"}},
      {32, {"0.800", kNone, kNone, kNone, kNone, kNone}},
      {-1, EmptyReadout()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const Readout r = ReadoutAt(*run, KmGrid(table, 25, {0, true, true}), c.x);
    EXPECT_EQ(r.Km, c.readout.Km);
    EXPECT_EQ(r.Time, c.readout.Time);
    EXPECT_EQ(r.Speed, c.readout.Speed);
    EXPECT_EQ(r.Aux, c.readout.Aux);
    EXPECT_EQ(r.Code, c.readout.Code);
    EXPECT_EQ(r.Step, c.readout.Step);
  }
}

TEST(ReadoutTest, Texts) {
  EXPECT_EQ(KmText(12345), "12.345");
  EXPECT_EQ(KmText(-500), "-0.500");
  EXPECT_EQ(KmText(0), "0.000");
  EXPECT_EQ(KmText(-5000007), "-5000.007");
  // The lowest value has no positive counterpart in 64 bits, so plain negation would overflow.
  EXPECT_EQ(KmText(std::numeric_limits<int64_t>::min()), "-9223372036854775.808");

  TSample s;
  EXPECT_EQ(TimeText(s), "00:00:00");
  s.Minutes = 630;
  s.Seconds = 5;
  EXPECT_EQ(TimeText(s), "10:30:05");
  // Nothing is wrapped or clamped: 65535 = 1092 * 60 + 15 minutes, and the seconds are padded to
  // at least two digits but never cut.
  s.Minutes = 65535;
  s.Seconds = 65535;
  EXPECT_EQ(TimeText(s), "1092:15:65535");

  EXPECT_EQ(SpeedText(45.0f), "45.0");
  EXPECT_EQ(SpeedText(46.7999992f), "46.8");
  EXPECT_EQ(SpeedText(-0.04f), "0.0");
  EXPECT_EQ(SpeedText(-3.6f), "-3.6");
  // The largest float has 39 digits before the point, and the point with one decimal makes 41, so
  // the text must not be cut to a short buffer.
  EXPECT_EQ(SpeedText(std::numeric_limits<float>::max()).size(), 41u);

  EXPECT_EQ(AuxText(3.5f), "3.5");
  EXPECT_EQ(AuxText(4.0f), "4");
  EXPECT_EQ(AuxText(0.1f), "0.1");
  EXPECT_EQ(AuxText(-0.0f), "0");
  EXPECT_EQ(AuxText(-2.25f), "-2.25");
}

}  // namespace
}  // namespace lenta
