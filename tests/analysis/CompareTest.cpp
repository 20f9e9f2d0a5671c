#include "analysis/Compare.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "RunFixture.h"
#include "data/Error.h"

namespace lenta {
namespace {

using test::RunOf;

// A run of one sample a second from `startSeconds` (of the day, wrapping at
// midnight), each second moving on at speed(metres so far) metres a second
// until `metres` are run.
Run SteppedRun(double metres, int startSeconds, const std::function<float(float)>& speed) {
  Run run;
  float x = 0;
  for (int t = 0;; ++t) {
    TSample s;
    s.Distance = x;
    const float v = speed(x);
    s.Speed = v * 3.6f;
    const int clock = (startSeconds + t) % 86400;
    s.Minutes = static_cast<uint16_t>(clock / 60);
    s.Seconds = static_cast<uint16_t>(clock % 60);
    run.Samples.push_back(s);
    if (x >= metres) break;
    x += v;
  }
  run.SampleCount = static_cast<int32_t>(run.Samples.size());
  return run;
}

constexpr int kTen = 10 * 3600;
const auto kSteady = [](float) { return 20.0f; };

KmCounting Up(double start) { return {start, true, nullptr}; }
KmCounting Down(double start) { return {start, false, nullptr}; }

std::vector<double> Kms(const std::vector<CompareRow>& rows) {
  std::vector<double> kms;
  for (const CompareRow& r : rows) kms.push_back(r.Km);
  return kms;
}

TEST(CompareTest, TheSameRunTwiceLosesNothing) {
  const lenta::Run run = SteppedRun(10'000, kTen, [](float x) { return x < 3000 ? 20.0f : 15.0f; });
  const auto rows = CompareRuns(run, run, {Up(0), Up(0), 0.5});
  ASSERT_EQ(rows.size(), 21u);
  for (const CompareRow& r : rows) {
    EXPECT_EQ(r.Delta, 0) << r.Km;
    EXPECT_EQ(r.Main.TimeOfDay, r.Other.TimeOfDay);
    EXPECT_EQ(r.Main.Speed, r.Other.Speed);
  }
  EXPECT_DOUBLE_EQ(rows[6].MainElapsed, 150);  // 3 km at 20 m/s
  EXPECT_DOUBLE_EQ(rows[8].MainElapsed, 150 + 1000 / 15.0);
  EXPECT_NEAR(rows[8].Main.Speed, 54, 1e-4);
}

TEST(CompareTest, ASlowerStretchAddsItsTimeThereOnly) {
  // 0.9 of the speed from 4000 m over 100 seconds: 1800 m in 100 s instead
  // of 90 s, so the comparison run loses 10 s from 4 km to 5.8 km.
  const lenta::Run main = SteppedRun(10'000, kTen, kSteady);
  const lenta::Run slower = SteppedRun(10'000, kTen, [](float x) { return x >= 4000 && x < 5800 ? 18.0f : 20.0f; });
  const auto rows = CompareRuns(main, slower, {Up(0), Up(0), 1});
  ASSERT_EQ(Kms(rows), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  for (int k = 0; k <= 4; ++k) EXPECT_NEAR(rows[k].Delta, 0, 1e-9) << k;
  EXPECT_NEAR(rows[5].Delta, 1000 / 18.0 - 50, 1e-9);
  for (int k = 6; k <= 10; ++k) EXPECT_NEAR(rows[k].Delta, 10, 1e-9) << k;
  EXPECT_FLOAT_EQ(rows[5].Other.Speed, 64.8f);
  EXPECT_FLOAT_EQ(rows[5].Main.Speed, 72.0f);
  EXPECT_DOUBLE_EQ(rows[10].OtherElapsed, 510);

  // Between the rows, as the window reads it under the crosshair.
  const PassageTable mainTable(main, Up(0)), slowerTable(slower, Up(0));
  EXPECT_EQ(CompareStartKm(mainTable, slowerTable), 0);
  EXPECT_EQ(RowAt(mainTable, slowerTable, 0, 5)->Delta, rows[5].Delta);
  EXPECT_NEAR(RowAt(mainTable, slowerTable, 0, 4.9)->Delta, 900 / 18.0 - 45, 1e-9);
  EXPECT_FALSE(RowAt(mainTable, slowerTable, 0, 10.5));
}

TEST(CompareTest, RunsCountingOppositeWaysMeetOnTheSameKilometres) {
  // The same steady run once counted up from km 100 and once down from km
  // 110: the other way along the same ten kilometres, at the same pace.
  const lenta::Run run = SteppedRun(10'000, kTen, kSteady);
  const auto rows = CompareRuns(run, run, {Up(100), Down(110), 1});
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows.front().Km, 100);
  EXPECT_DOUBLE_EQ(rows.front().Other.TimeOfDay, kTen + 500);
  EXPECT_DOUBLE_EQ(rows.back().Other.TimeOfDay, kTen);
  for (const CompareRow& r : rows) EXPECT_NEAR(r.Delta, 0, 1e-9) << r.Km;
  EXPECT_DOUBLE_EQ(rows[3].OtherElapsed, 150);

  // A main run counting down is compared from its own start, the top.
  const auto down = CompareRuns(run, run, {Down(110), Up(100), 2});
  EXPECT_EQ(Kms(down), (std::vector<double>{110, 108, 106, 104, 102, 100}));
  EXPECT_DOUBLE_EQ(down[1].MainElapsed, 100);
}

TEST(CompareTest, OnlyTheKilometresBothCoverAreCompared) {
  const lenta::Run run = SteppedRun(10'000, kTen, kSteady);
  struct Case {
    const char* Name;
    KmCounting Other;
    std::vector<double> Kms;
    double StartKm;  // k0, where both begin to cover the line
  };
  const Case cases[] = {
      {"overlapping", Up(5), {5, 6, 7, 8, 9, 10}, 5},
      {"inside, between whole kilometres", Up(9.5), {10}, 9.5},
      {"counting down into it", Down(3.5), {0, 1, 2, 3}, 0},
  };
  for (const Case& c : cases) {
    const auto rows = CompareRuns(run, run, {Up(0), c.Other, 1});
    EXPECT_EQ(Kms(rows), c.Kms) << c.Name;
    const std::optional<double> k0 = CompareStartKm(PassageTable(run, Up(0)), PassageTable(run, c.Other));
    EXPECT_EQ(k0, c.StartKm) << c.Name;
    // Both run 20 m/s, so each has run the stretch from k0 to the first row
    // in the same time.
    EXPECT_NEAR(rows.front().MainElapsed, (c.Kms.front() - c.StartKm) * 50, 1e-9) << c.Name;
    EXPECT_NEAR(rows.front().Delta, 0, 1e-9) << c.Name;
  }
  // km 5 of the main run is its 250th second and the other's 0th: by km 8
  // both have run 150 s.
  const auto shifted = CompareRuns(run, run, {Up(0), Up(5), 1});
  EXPECT_DOUBLE_EQ(shifted[3].MainElapsed, 150);
  EXPECT_DOUBLE_EQ(shifted[3].OtherElapsed, 150);
}

TEST(CompareTest, TheTimeLostAtAKilometreDoesNotDependOnTheStep) {
  // The other run starts 0.37 km further along and is slower from 4 km to
  // 5 km: at km 8 it has lost the same time whatever the rows between.
  const lenta::Run main = SteppedRun(10'000, kTen, kSteady);
  const lenta::Run other = SteppedRun(10'000, kTen, [](float x) { return x >= 3630 && x < 4630 ? 16.0f : 20.0f; });
  std::vector<double> deltas;
  for (const double step : {1.0, 0.5, 0.25, 0.1, 2.0}) {
    const auto rows = CompareRuns(main, other, {Up(0), Up(0.37), step});
    const auto at8 =
        std::find_if(rows.begin(), rows.end(), [](const CompareRow& r) { return std::fabs(r.Km - 8) < 1e-9; });
    ASSERT_NE(at8, rows.end()) << step;
    deltas.push_back(at8->Delta);
    // 12.5 s, to within the runs' one-second steps; the same to the
    // rounding at every step.
    EXPECT_NEAR(at8->Delta, 1000 / 16.0 - 50, 0.2) << step;
    EXPECT_NEAR(at8->Delta, deltas.front(), 1e-9) << step;
    // Still a row at every multiple of the step the stretch holds.
    EXPECT_NEAR(rows.front().Km, std::ceil(0.37 / step - 1e-9) * step, 1e-9) << step;
  }
  const PassageTable mainTable(main, Up(0)), otherTable(other, Up(0.37));
  EXPECT_EQ(CompareStartKm(mainTable, otherTable), 0.37);
  EXPECT_NEAR(RowAt(mainTable, otherTable, 0.37, 8)->Delta, deltas.front(), 1e-9);
}

TEST(CompareTest, RunsWithNothingInCommonAreRefused) {
  const lenta::Run run = SteppedRun(10'000, kTen, kSteady);
  for (const KmCounting& other : {Up(20), Up(10.2), Down(-0.5)}) {
    try {
      CompareRuns(run, run, {Up(0), other, 1});
      ADD_FAILURE() << other.StartKm;
    } catch (const Error& e) {
      EXPECT_EQ(e.Id(), MessageId::RunsNothingInCommon);
      EXPECT_THAT(e.Message(), ::testing::HasSubstr("no kilometre in common"));
      EXPECT_THAT(e.Message(), ::testing::HasSubstr("0.000–10.000"));
    }
  }
  EXPECT_THROW(CompareRuns(lenta::Run{}, run, {Up(0), Up(0), 1}), Error);
  EXPECT_THROW(CompareRuns(run, run, {Up(0), Up(0), 0}), Error);
  EXPECT_THROW(CompareRuns(run, run, {Up(0), Up(0), 1e-9}), Error);
}

TEST(CompareTest, TheClockWrapsAtMidnight) {
  const lenta::Run main = SteppedRun(10'000, kTen, kSteady);
  const lenta::Run late = SteppedRun(10'000, 23 * 3600 + 58 * 60, kSteady);  // 23:58:00, 500 s long
  const auto rows = CompareRuns(main, late, {Up(0), Up(0), 1});
  for (const CompareRow& r : rows) EXPECT_NEAR(r.Delta, 0, 1e-9) << r.Km;
  EXPECT_DOUBLE_EQ(rows[5].Other.TimeOfDay, 130);  // 00:02:10
  EXPECT_DOUBLE_EQ(rows[10].OtherElapsed, 500);
}

TEST(CompareTest, AKilometreIsTakenAtItsFirstPassage) {
  // Forward to 200 m, back to 150 m, on to 400 m: 0.175 km is passed at
  // 10:00:01.75, not on the way back or again later; behind the start, 0 m
  // is reached only when the run goes back that far.
  const lenta::Run run = RunOf({{0, 36, 10, 0, 0}, {100, 36, 10, 0, 1}, {200, 36, 10, 0, 2}, {150, 36, 10, 0, 3},
                         {400, 36, 10, 0, 4}, {-50, 36, 10, 0, 10}});
  const PassageTable table(run, Up(0));
  EXPECT_EQ(table.Covered().Low, -0.05);
  EXPECT_EQ(table.Covered().High, 0.4);
  EXPECT_DOUBLE_EQ(table.At(0.175)->Seconds, 1.75);
  EXPECT_DOUBLE_EQ(table.At(0.3)->Seconds, 3.6);
  EXPECT_DOUBLE_EQ(table.At(0.1)->Seconds, 1);
  EXPECT_DOUBLE_EQ(table.At(-0.025)->Seconds, 4 + 6 * (425.0 / 450));
  EXPECT_DOUBLE_EQ(table.At(0)->Seconds, 0);
  EXPECT_FALSE(table.At(0.41));
  // Through one cursor, in either order, as when looked up afresh.
  PassageTable::Cursor cursor;
  for (double km : {-0.04, 0.0, 0.05, 0.15, 0.175, 0.25, 0.4, 0.399, 0.12, -0.01, -0.05}) {
    EXPECT_EQ(table.At(km, cursor)->Seconds, table.At(km)->Seconds) << km;
  }
  EXPECT_FALSE(PassageTable(lenta::Run{}, Up(0)).At(0));
}

TEST(CompareTest, AlignmentPutsTheOtherRunOnTheMainRunsDistances) {
  const lenta::Run run = RunOf({{0, 10, 10, 0, 0}, {1000, 20, 10, 0, 1}, {2500, 30, 10, 0, 2}});
  const lenta::Run same = AlignToMain(run, Up(3), Up(3));
  ASSERT_EQ(same.SampleCount, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(same.Samples[i].Distance, run.Samples[i].Distance);
  EXPECT_TRUE(same.Blocks.Covers(same.Samples));

  const lenta::Run shifted = AlignToMain(run, Up(3), Up(1));
  EXPECT_EQ(shifted.Samples[3].Distance, 4500);
  EXPECT_EQ(shifted.Samples[0].Distance, 2000);

  // Counted down from km 5 against a main run counting up from km 1: the
  // other run's last sample (km 2.5) comes first, at 1500 m.
  const lenta::Run reversed = AlignToMain(run, Down(5), Up(1));
  ASSERT_EQ(reversed.SampleCount, 4);
  EXPECT_EQ(reversed.Samples[1].Distance, 1500);
  EXPECT_EQ(reversed.Samples[1].Speed, 30);
  EXPECT_EQ(reversed.Samples[3].Distance, 4000);
  EXPECT_EQ(reversed.Samples[0].Distance, 1500);
  EXPECT_TRUE(reversed.DistancesNonDecreasing);

  EXPECT_EQ(AlignToMain(lenta::Run{}, Up(0), Up(0)).SampleCount, 0);
}

}  // namespace
}  // namespace lenta
