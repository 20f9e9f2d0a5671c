#include "analysis/Measure.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "RunFixture.h"
#include "analysis/Readout.h"
#include "data/Loader.h"

namespace lenta {

void PrintTo(const MeasurementText& t, std::ostream* out) {
  *out << t.Distance << " | " << t.Time << " | " << t.Average << " | " << t.Lowest << " | " << t.Highest;
}

namespace {

const std::string kNone(kNoValue);

// At 1 m/px each sample's bar covers the metres after its predecessor's.
const lenta::Run kRun = test::RunOf({{100, 36, 10, 0, 0},
                              {200, 54, 10, 0, 10},
                              {400, 72, 10, 0, 20},
                              {600, 18, 10, 0, 40},
                              {641, 30, 10, 1, 52}});

TEST(MeasureBetween, ShowsDistanceTimeAndSpeedsBetweenTwoPlaces) {
  struct Case {
    const char* name;
    Extended a, b;
    MeasurementText expected;
  };
  const Case cases[] = {
      // Samples 2 to 4: 10 s between 54 and 72 km/h and 20 s between 72
      // and 18, (630 + 900) / 30 km/h. The distances (which need not be
      // the speeds' integral) play no part in the mean.
      {"forward", 150, 500, {"0.350", "0:00:30", "51.0", "18.0", "72.0"}},
      {"backward", 500, 150, {"0.350", "0:00:30", "51.0", "18.0", "72.0"}},
      {"one bar", 250, 390, {"0.140", "0:00:00", kNone, "72.0", "72.0"}},
      {"one step", 600, 641, {"0.041", "0:01:12", "24.0", "18.0", "30.0"}},
      // (450 + 630 + 900 + 1728) / 112 = 33.107 km/h.
      {"from the start", 0, 641, {"0.641", "0:01:52", "33.1", "18.0", "72.0"}},
      // Beyond the last sample no sample lies under the place.
      {"past the end", 600, 700, {"0.100", kNone, kNone, kNone, kNone}},
      {"before the start", -3, 50, {"0.053", kNone, kNone, kNone, kNone}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MeasurementTexts(MeasureBetween(kRun, 1, c.a, c.b)), c.expected) << c.name;
  }
}

TEST(MeasureBetween, TheAverageRoundsHalfToEvenLikeTheSpeeds) {
  // Means of exactly 0.25 and 0.75 km/h.
  const lenta::Run run = test::RunOf({{10, 0.5f, 10, 0, 0}, {20, 0, 10, 0, 1}, {30, 1.5f, 10, 0, 2}});
  EXPECT_EQ(MeasurementTexts(MeasureBetween(run, 1, 5, 15)).Average, "0.2");
  EXPECT_EQ(MeasurementTexts(MeasureBetween(run, 1, 15, 25)).Average, "0.8");
}

// The loader's distances carry its factor of 1.2966; the mean of the speeds
// does not, so it lies between the lowest and the highest wherever the
// markers stand, and within a tenth of the distance over the time without
// the factor.
TEST(MeasureBetween, TheAverageLiesBetweenTheLowestAndTheHighest) {
  std::string text = "0#10#0#0#0#0#0\n";
  for (int k = 1; k <= 600; ++k) {
    const double metresPerSecond = 25 + 10 * std::sin(k / 37.0) + (k % 7) * 0.3;
    text += fmt::format("{:.2f}#10#{}#{}#0#0#0\n", metresPerSecond, k / 60, k % 60);
  }
  const std::shared_ptr<const lenta::Run> shared = InstallRun(LoadRecordingBytes(text));
  const lenta::Run& run = *shared;
  const double lastMetres = run.Samples.back().Distance;
  for (int a = 0; a < 40; ++a) {
    for (int b = a + 1; b <= 40; ++b) {
      const Measurement m = MeasureBetween(run, 25, lastMetres * a / 40, lastMetres * b / 40);
      if (!m.Average) continue;
      const MeasurementText t = MeasurementTexts(m);
      EXPECT_LE(std::stod(t.Lowest), std::stod(t.Average)) << a << " " << b;
      EXPECT_LE(std::stod(t.Average), std::stod(t.Highest)) << a << " " << b;
      const double metres = run.Samples[m.Last].Distance - run.Samples[m.First].Distance;
      EXPECT_NEAR(*m.Average, metres / 1.2966 / *m.Seconds * 3.6, 0.1) << a << " " << b;
    }
  }
}

TEST(MeasureBetween, TimeWrapsAcrossMidnight) {
  const lenta::Run run = test::RunOf({{10, 40, 23, 59, 50}, {20, 40, 0, 0, 20}, {30, 40, 0, 1, 0}});
  EXPECT_EQ(MeasureBetween(run, 1, 5, 25).Seconds, 70);
  EXPECT_EQ(MeasureBetween(run, 1, 25, 5).Seconds, 70);
  EXPECT_EQ(MeasureBetween(run, 1, 5, 15).Seconds, 30);
}

TEST(DurationText, HoursWithoutLeadingZero) {
  EXPECT_EQ(DurationText(0), "0:00:00");
  EXPECT_EQ(DurationText(307), "0:05:07");
  EXPECT_EQ(DurationText(36'000), "10:00:00");
  EXPECT_EQ(DurationText(86'399), "23:59:59");
}

}  // namespace
}  // namespace lenta
