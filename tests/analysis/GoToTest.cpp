#include "analysis/GoTo.h"

#include <gtest/gtest.h>

#include "RunFixture.h"

namespace lenta {
namespace {

TEST(ReadKm, TakesAKilometreWrittenInFull) {
  const std::pair<const char*, std::optional<Extended>> cases[] = {
      {"123.4", 123'400}, {" -0.5 ", -500}, {"+2", 2000}, {"12.", 12'000}, {".25", 250},
      {"", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt}, {"1,5", std::nullopt},
      {"1e3", std::nullopt}, {"1.2.3", std::nullopt}, {"12 km", std::nullopt}, {"10:35", std::nullopt},
  };
  for (const auto& [text, metres] : cases) EXPECT_EQ(ReadKm(text), metres) << '"' << text << '"';
}

// The window's fields take a comma as the decimal separator too, never as
// a separator of thousands.
TEST(ReadKm, TakesACommaWhereAskedTo) {
  const std::pair<const char*, std::optional<Extended>> cases[] = {
      {"12,5", 12'500}, {" -0,5 ", -500}, {"12,", 12'000}, {",25", 250}, {"123.4", 123'400},
      {",", std::nullopt}, {"1,2,3", std::nullopt}, {"1,2.3", std::nullopt}, {"1.2,3", std::nullopt},
      {"1 000,5", std::nullopt},
  };
  for (const auto& [text, metres] : cases) {
    EXPECT_EQ(ReadKm(text, DecimalSeparator::PointOrComma), metres) << '"' << text << '"';
  }
}

TEST(ReadTimeOfDay, TakesHoursMinutesAndOptionalSeconds) {
  const std::pair<const char*, std::optional<int32_t>> cases[] = {
      {"10:35", 38'100},     {"10:35:20", 38'120},    {" 9:05 ", 32'700},      {"0:00", 0},
      {"23:59:59", 86'399},  {"24:00", std::nullopt}, {"10:60", std::nullopt}, {"10:35:60", std::nullopt},
      {"10:5", std::nullopt}, {"10:35:", std::nullopt}, {"10:35:2", std::nullopt}, {"123:00", std::nullopt},
      {"1035", std::nullopt}, {":35", std::nullopt},   {"10:35:20:1", std::nullopt}, {"-1:00", std::nullopt},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(ReadTimeOfDay(text), seconds) << '"' << text << '"';
}

TEST(SampleAtTime, FindsTheFirstSampleAtOrAfterTheTimeAcrossMidnightOnce) {
  const lenta::Run run = test::RunOf({{10, 1, 23, 59, 58}, {20, 1, 23, 59, 59}, {30, 1, 0, 0, 1}, {40, 1, 0, 0, 2}});
  struct Case {
    int h, m, s;
    int32_t sample;
  };
  const Case cases[] = {
      {23, 59, 58, 1}, {23, 59, 59, 2}, {0, 0, 0, 3}, {0, 0, 2, 4},
      // Not reached: after the end, and before the start (the next day's).
      {0, 0, 3, 0}, {23, 59, 57, 0}, {12, 0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SampleAtTime(run, (c.h * 60 + c.m) * 60 + c.s), c.sample) << c.h << ":" << c.m;

  // A clock that steps back a little has not passed midnight.
  const lenta::Run back = test::RunOf({{10, 1, 10, 0, 0}, {20, 1, 10, 0, 10}, {30, 1, 10, 0, 5}, {40, 1, 10, 0, 20}});
  EXPECT_EQ(SampleAtTime(back, 36'015), 4);
  // After a second midnight the search ends: 21:30 there is not the 21:00
  // of the day after the start.
  const lenta::Run twice =
      test::RunOf({{10, 1, 22, 0, 0}, {20, 1, 1, 0, 0}, {30, 1, 20, 0, 0}, {40, 1, 2, 0, 0}, {50, 1, 21, 30, 0}});
  EXPECT_EQ(SampleAtTime(twice, 19 * 3600), 3);
  EXPECT_EQ(SampleAtTime(twice, 21 * 3600), 0);
  EXPECT_EQ(SampleAtTime(lenta::Run{}, 0), 0);
}

TEST(SamplesAtTimes, FindsEachTimeInAnyOrderAsSampleAtTimeDoes) {
  // 23:59:58 to 00:00:20 with a step back from 00:00:10 to 00:00:05: the
  // times given out of order, twice, and beyond either end.
  const lenta::Run run = test::RunOf({{10, 1, 23, 59, 58}, {20, 1, 0, 0, 1}, {30, 1, 0, 0, 10}, {40, 1, 0, 0, 5},
                                      {50, 1, 0, 0, 20}});
  const std::vector<int32_t> times{15, 86'398, 3, 0, 86'399, 15, 21, 10, 1, 43'200};
  const std::vector<int32_t> expected{5, 1, 3, 2, 2, 5, 0, 3, 2, 0};
  EXPECT_EQ(SamplesAtTimes(run, times), expected);
  for (size_t n = 0; n < times.size(); ++n) EXPECT_EQ(SampleAtTime(run, times[n]), expected[n]) << times[n];
  EXPECT_EQ(SamplesAtTimes(lenta::Run{}, {0, 1}), (std::vector<int32_t>{0, 0}));
  EXPECT_TRUE(SamplesAtTimes(run, {}).empty());
}

TEST(PlaceOfKm, IsThePlaceOfTheKilometreWhenASampleLiesUnderIt) {
  const lenta::Run run = test::RunOf({{500, 1, 0, 0, 1}, {1000, 1, 0, 0, 2}, {1500, 1, 0, 0, 3}});
  // Line 0 at -20 px labelled 12: the start reads 12.500.
  const KmTable table = test::TableAt(25, "12.5", true);
  const KmGrid up(table, 25, {0, true, true});
  EXPECT_EQ(PlaceOfKm(run, up, 12'500), 0);
  EXPECT_EQ(PlaceOfKm(run, up, 13'000), 500);
  EXPECT_EQ(PlaceOfKm(run, up, 14'000), 1500);
  EXPECT_EQ(PlaceOfKm(run, up, 14'100), std::nullopt);  // past the end
  EXPECT_EQ(PlaceOfKm(run, up, 12'000), std::nullopt);  // before the start
}

}  // namespace
}  // namespace lenta
