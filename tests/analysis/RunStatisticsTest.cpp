// The statistics of a run: time split by the stops, speeds, and distance
// under each colour as the bars cover it.
#include "analysis/RunStatistics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "tests/analysis/EventFixture.h"

namespace lenta {
namespace {

using testing::Hms;
using testing::RunBuilder;

TEST(RunStatistics, SplitTheTimeByTheStopsAndTheDistanceByColour) {
  // 20 s at 36 km/h (10 m a second) under no colour then white, a stop of
  // 15 s under red, 10 s at 72 km/h under green, a standstill of 4 s (too
  // short to be a stop) and 2 s more at 72 km/h, across midnight.
  RunBuilder run;
  run.Steady(Hms(23, 59, 50), 5, 36, 9)
      .Steady(Hms(23, 59, 55), 16, 36, 0)
      .Steady(Hms(0, 0, 11), 16, 0, 1)
      .Steady(Hms(0, 0, 27), 10, 72, 6)
      .Steady(Hms(0, 0, 37), 5, 0, 6)
      .Steady(Hms(0, 0, 42), 3, 72, 12);
  const std::vector<TSample>& samples = run.Samples();
  const RunStatistics stats = StatisticsOf(samples, FindEvents(samples, {}));
  EXPECT_EQ(stats.Stops, 1);
  EXPECT_EQ(stats.StoppedSeconds, 15);
  EXPECT_EQ(stats.RunningSeconds, 54 - 15);
  EXPECT_EQ(stats.HighestSpeed, 72);
  const std::pair<IndicationColour, double> metres[] = {{IndicationColour::None, 40},
                                                        {IndicationColour::White, 160},
                                                        {IndicationColour::Red, 0},
                                                        {IndicationColour::Yellow, 0},
                                                        {IndicationColour::Green, 260}};
  for (const auto& [colour, expected] : metres) {
    EXPECT_NEAR(stats.MetresByColour[static_cast<int>(colour)], expected, 1e-3) << ColourName(colour);
  }
  // Each running step at the mean of its two speeds: 20 steps at 36, 9 and
  // 2 at 72, four of the standstill at 0 and four steps between 0 and 72 or
  // 36 (18 and three times 36), over 39 s.
  ASSERT_TRUE(stats.AverageMovingSpeed);
  EXPECT_DOUBLE_EQ(*stats.AverageMovingSpeed, (20 * 36 + 11 * 72 + 18 + 3 * 36) / 39.0);
}

TEST(RunStatistics, ARunThatNeverMovesHasNoAverage) {
  RunBuilder run;
  run.Steady(Hms(8, 0, 0), 30, 0);
  const RunStatistics stats = StatisticsOf(run.Samples(), FindEvents(run.Samples(), {}));
  EXPECT_EQ(stats.Stops, 1);
  EXPECT_EQ(stats.StoppedSeconds, 29);
  EXPECT_EQ(stats.RunningSeconds, 0);
  EXPECT_FALSE(stats.AverageMovingSpeed);
  EXPECT_EQ(StatisticsOf(std::vector<TSample>(1), {}).RunningSeconds, 0);
}

// A run longer than the parts the figures are summed in on several
// threads, with stops and colours across the parts' borders and speeds
// whose sums round at nearly every step: the figures are those of one pass,
// to the last bit, on any number of threads.
TEST(RunStatistics, AreTheSameOnAnyThreads) {
  RunBuilder run;
  int32_t time = Hms(6, 0, 0);
  int64_t stopped = 0;
  int32_t stops = 0;
  // Stretches of 50,000 samples, each followed by a stop of 301 samples,
  // which lies across a border of the parts now and then.
  for (int stretch = 0; stretch < 5; ++stretch) {
    for (int32_t i = 0; i < 50'000; ++i) {
      const float speed = 30.0f + static_cast<float>(i % 97) * 0.37f + static_cast<float>(stretch) / 3.0f;
      run.Add({time++, speed, static_cast<uint16_t>(i % 1000 < 600 ? 3 : (stretch % 2 == 0 ? 9 : 6))});
    }
    run.Steady(time, 301, 0.3f, 1);
    time += 301;
    stopped += 300;
    ++stops;
  }
  run.Steady(time, 70'000, 72.1f, 6);
  const std::vector<TSample>& samples = run.Samples();
  ASSERT_GT(samples.size(), size_t{1} << 18);
  const std::vector<Event> events = FindEvents(samples, {});
  const RunStatistics one = StatisticsOf(samples, events);
  EXPECT_EQ(one.Stops, stops);
  EXPECT_EQ(one.StoppedSeconds, stopped);
  EXPECT_EQ(one.RunningSeconds + one.StoppedSeconds, static_cast<int64_t>(samples.size()) - 2);
  EXPECT_EQ(one.HighestSpeed, 72.1f);
  // The metres under each colour as one pass adds them, sample by sample.
  std::array<double, kColourCount> metres{};
  IndicationColour colour = IndicationColour::None;
  for (size_t k = 1; k < samples.size(); ++k) {
    colour = NextColour(colour, samples[k].IndicationCode);
    metres[static_cast<int>(colour)] +=
        std::fabs(static_cast<double>(samples[k].Distance) - static_cast<double>(samples[k - 1].Distance));
  }
  for (int c = 0; c < kColourCount; ++c) EXPECT_EQ(one.MetresByColour[c], metres[c]) << c;
  for (const int threads : {2, 4, 15}) {
    const RunStatistics many = StatisticsOf(samples, events, threads);
    EXPECT_EQ(many.RunningSeconds, one.RunningSeconds) << threads;
    EXPECT_EQ(many.StoppedSeconds, one.StoppedSeconds) << threads;
    EXPECT_EQ(many.Stops, one.Stops) << threads;
    EXPECT_EQ(many.HighestSpeed, one.HighestSpeed) << threads;
    EXPECT_EQ(many.AverageMovingSpeed, one.AverageMovingSpeed) << threads;
    for (int c = 0; c < kColourCount; ++c) EXPECT_EQ(many.MetresByColour[c], one.MetresByColour[c]) << threads;
  }
}

}  // namespace
}  // namespace lenta
