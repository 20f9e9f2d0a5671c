#include "analysis/Measure.h"

#include <gtest/gtest.h>

#include <ostream>

#include "RunFixture.h"
#include "chart/Readout.h"

namespace lenta {

void PrintTo(const MeasurementText& t, std::ostream* out) {
  *out << t.Distance << " | " << t.Time << " | " << t.Average << " | " << t.Lowest << " | " << t.Highest;
}

namespace {

const std::string kNone(kNoValue);

// At 1 m/px each sample's bar covers the metres after its predecessor's.
const RunState kRun = test::RunOf({{100, 36, 10, 0, 0},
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
      // Samples 2 to 4: 350 m in 30 s.
      {"forward", 150, 500, {"0.350", "0:00:30", "42.0", "18.0", "72.0"}},
      {"backward", 500, 150, {"0.350", "0:00:30", "42.0", "18.0", "72.0"}},
      {"one bar", 250, 390, {"0.140", "0:00:00", kNone, "72.0", "72.0"}},
      // 41 m in 72 s is 2.05 km/h, which rounds to the even 2.0; 43 m gives 2.15, then 2.2.
      {"half to even", 600, 641, {"0.041", "0:01:12", "2.0", "18.0", "30.0"}},
      {"half up", 598, 641, {"0.043", "0:01:12", "2.2", "18.0", "30.0"}},
      {"from the start", 0, 641, {"0.641", "0:01:52", "20.6", "18.0", "72.0"}},
      // Beyond the last sample no sample lies under the place.
      {"past the end", 600, 700, {"0.100", kNone, kNone, kNone, kNone}},
      {"before the start", -3, 50, {"0.053", kNone, kNone, kNone, kNone}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MeasurementTexts(MeasureBetween(kRun, c.a, c.b)), c.expected) << c.name;
  }
}

TEST(MeasureBetween, TimeWrapsAcrossMidnight) {
  const RunState run = test::RunOf({{10, 40, 23, 59, 50}, {20, 40, 0, 0, 20}, {30, 40, 0, 1, 0}});
  EXPECT_EQ(MeasureBetween(run, 5, 25).Seconds, 70);
  EXPECT_EQ(MeasureBetween(run, 25, 5).Seconds, 70);
  EXPECT_EQ(MeasureBetween(run, 5, 15).Seconds, 30);
}

TEST(DurationText, HoursWithoutLeadingZero) {
  EXPECT_EQ(DurationText(0), "0:00:00");
  EXPECT_EQ(DurationText(307), "0:05:07");
  EXPECT_EQ(DurationText(36'000), "10:00:00");
  EXPECT_EQ(DurationText(86'399), "23:59:59");
}

}  // namespace
}  // namespace lenta
