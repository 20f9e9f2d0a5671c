// The events of small runs, one kind at a time, at the edges of their rules.
#include "analysis/Events.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Limits.h"
#include "grid/Calibration.h"
#include "tests/analysis/EventFixture.h"

namespace lenta {
namespace {

using testing::At;
using testing::Hms;
using testing::RunBuilder;

// Runs FindEvents on small runs built with RunBuilder and compares the events with sample numbers,
// durations and detail texts worked out by hand. Find searches a run and Only then picks one kind,
// so other kinds raised by the same samples don't disturb a test. Sample numbers equal indices
// into Samples(), and since index 0 holds the origin record, the first sample added is number 1.
// Stops, falls and gaps have tables of cases. The last suite needs no hand-made numbers: it takes
// the events of one plain search as the reference and expects the same texts for several part
// sizes and thread counts.
std::vector<Event> Only(EventKind kind, const std::vector<Event>& events) {
  std::vector<Event> chosen;
  for (const Event& e : events) {
    if (e.Kind == kind) chosen.push_back(e);
  }
  return chosen;
}

// With the default settings no limits are set, so a test of overspeeds has to pass its own.
// Filtering keeps the order in which FindEvents listed the events.
std::vector<Event> Find(const RunBuilder& run, EventKind kind, const EventSettings& settings = {}) {
  return Only(kind, FindEvents(run.Samples(), settings));
}

// Seconds counts samples, so the expected Duration is one less: 11 samples last 10 s.
struct StopCase {
  const char* Name;
  int32_t Start;
  int32_t Seconds;      // samples at speed 0, one a second
  bool Last;            // the stop ends the run
  int64_t Duration;     // 0 when no event
};

class Stops : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stops, LastAtLeastTheShortestStop) {
  const StopCase& c = GetParam();
  RunBuilder run;
  // Five samples at 40 km/h come first, which makes sample 6 the first slow one. The slow samples
  // run at 0.5 km/h, so the top speed and the distance checked below are not zero. Start must be
  // at least 5, because Steady wraps times past midnight but not times below zero.
  run.Steady(c.Start - 5, 5, 40).Steady(c.Start, c.Seconds, 0.5f);
  // The start of this stretch may lie past 24:00, as in the case across midnight (23:59:55 plus 11
  // s); Steady brings it back to 00:00:06.
  if (!c.Last) run.Steady(c.Start + c.Seconds, 5, 40);
  const std::vector<Event> stops = Find(run, EventKind::Stop);
  if (c.Duration == 0) {
    EXPECT_TRUE(stops.empty());
    return;
  }
  ASSERT_EQ(stops.size(), 1u);
  const Event& e = stops[0];
  EXPECT_EQ(e.DurationSeconds, c.Duration);
  EXPECT_EQ(e.FirstSample, 6);
  // Five samples of lead plus the slow ones: with 11 slow samples the stop covers samples 6 to 16.
  EXPECT_EQ(e.LastSample, 5 + c.Seconds);
  EXPECT_EQ(e.StartMinutes * 60 + e.StartSeconds, c.Start % (24 * 3600));
  EXPECT_EQ(e.MaxSpeed, 0.5f);
  // The step into the first slow sample is already part of StartMetres, so the stop covers
  // Duration steps: 10 s at 0.5 km/h give about 1.389 m. The tolerance allows for distances stored
  // in single precision.
  EXPECT_NEAR(e.EndMetres - e.StartMetres, 0.5 / 3.6 * static_cast<double>(c.Duration), 1e-3);
}

// A stretch of n samples one second apart lasts n - 1 seconds.
INSTANTIATE_TEST_SUITE_P(Cases, Stops,
                         ::testing::Values(StopCase{"NineSeconds", Hms(10, 0, 0), 10, false, 0},
                                           StopCase{"TenSeconds", Hms(10, 0, 0), 11, false, 10},
                                           StopCase{"AcrossMidnight", Hms(23, 59, 55), 11, false, 10},
                                           StopCase{"AtTheEndOfTheRun", Hms(10, 0, 0), 31, true, 30}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Events, TheStopThresholdsAreSettings) {
  RunBuilder run;
  // Six samples at 2.5 km/h, numbers 4 to 9, last 5 s. That is too short for the default settings,
  // which the cases above show to ask for 10 s.
  run.Steady(Hms(8, 0, 0), 3, 40).Steady(Hms(8, 0, 3), 6, 2.5f).Steady(Hms(8, 0, 9), 3, 40);
  EventSettings settings;
  EXPECT_TRUE(Find(run, EventKind::Stop, settings).empty());
  // Both thresholds have to change: 3 km/h takes in the samples at 2.5, and the stretch lasts
  // exactly the 5 s then asked for, so a duration equal to the minimum counts.
  settings.Thresholds.StopSpeed = 3;
  settings.Thresholds.StopMinSeconds = 5;
  const std::vector<Event> stops = Find(run, EventKind::Stop, settings);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].DurationSeconds, 5);
}

TEST(Events, RedNeedsTheStopSpeedAtLeast) {
  for (const auto& [speed, expected] : {std::pair{0.9f, 0u}, std::pair{1.0f, 1u}}) {
    RunBuilder run;
    // Code 3 is yellow's neighbour here and code 1 is red, so samples 4 to 7 are the red ones and
    // last 3 s. The speed alone decides whether they make an event: 0.9 km/h does not, 1.0 does.
    run.Steady(Hms(9, 0, 0), 3, 50, 3).Steady(Hms(9, 0, 3), 4, speed, 1).Steady(Hms(9, 0, 7), 2, 50, 3);
    const std::vector<Event> red = Find(run, EventKind::Red);
    ASSERT_EQ(red.size(), expected) << speed;
    // Without an event there is no red[0] to read.
    if (expected == 0) continue;
    EXPECT_EQ(red[0].FirstSample, 4);
    EXPECT_EQ(red[0].LastSample, 7);
    EXPECT_EQ(red[0].DurationSeconds, 3);
    // The neighbours run at 50 km/h, so this also shows that their speed does not leak into the
    // event.
    EXPECT_EQ(red[0].MaxSpeed, 1.0f);
  }
}

// Codes above 7 continue the colour before them, and show none before the
// first code that sets one, exactly as the bars do.
TEST(Events, CodesAboveSevenContinueTheColourBeforeThem) {
  // Samples 1 and 2 have no colour, since no code has set one yet. Sample 3 sets red, which 4 and
  // 5 continue; sample 6 sets white, which 7 continues.
  RunBuilder run;
  run.Add({{Hms(9, 0, 0), 30, 9},
           {Hms(9, 0, 1), 30, 12},
           {Hms(9, 0, 2), 30, 1},
           {Hms(9, 0, 3), 30, 9},
           {Hms(9, 0, 4), 30, 65535},
           {Hms(9, 0, 5), 30, 0},
           {Hms(9, 0, 6), 30, 8}});
  const std::vector<Event> events = FindEvents(run.Samples(), {});
  const std::vector<Event> red = Only(EventKind::Red, events);
  ASSERT_EQ(red.size(), 1u);
  EXPECT_EQ(red[0].FirstSample, 3);
  EXPECT_EQ(red[0].LastSample, 5);
  const std::vector<Event> changes = Only(EventKind::Indication, events);
  // Going from no colour to red at sample 3 is not a change, which leaves the one from red to
  // white.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].FirstSample, 6);
  EXPECT_EQ(EventDetail(changes[0]), "red>white");
}

TEST(Events, TheFirstColouredSampleIsNoChange) {
  // The colours by sample are red for 1 and 2, yellow for 3 and 4, white for 5 and 6, and green
  // for 7.
  RunBuilder run;
  run.Add({{Hms(9, 0, 0), 30, 1}, {Hms(9, 0, 1), 30, 1}, {Hms(9, 0, 2), 30, 4}, {Hms(9, 0, 3), 30, 5},
           {Hms(9, 0, 4), 30, 2}, {Hms(9, 0, 5), 30, 0}, {Hms(9, 0, 6), 30, 6}});
  const std::vector<Event> changes = Find(run, EventKind::Indication);
  std::vector<std::pair<int32_t, std::string>> seen;
  for (const Event& e : changes) seen.emplace_back(e.FirstSample, EventDetail(e));
  // 4 and 5 are both yellow, 2 and 0 both white: no change between them.
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {3, "red>yellow"}, {5, "yellow>white"}, {7, "white>green"}};
  EXPECT_EQ(seen, expected);
  // A change is a single moment: it lies on the first sample of the new colour and has no length.
  for (const Event& e : changes) {
    EXPECT_EQ(e.FirstSample, e.LastSample);
    EXPECT_EQ(e.DurationSeconds, 0);
  }
}

struct FallCase {
  const char* Name;
  std::vector<float> Aux;  // one sample a second
  // Sample numbers count from 1, so the value of sample First is Aux[First - 1].
  int32_t First, Last;     // 0 when no event
};

class Falls : public ::testing::TestWithParam<FallCase> {};

// A fall is measured from the last rise. In ARiseEndsIt, 30 to 26 falls by only 4 units before the
// rise to 27; from there 27 to 19 falls by 8, more than the 7.143 needed, so the event covers
// samples 3 to 6. Equal neighbours don't end a fall: PausingFlat goes from 31 to 20 over samples 1
// to 7 in spite of its three values of 26.
TEST_P(Falls, AreStretchesThatNeverRiseAndFallFarEnough) {
  const FallCase& c = GetParam();
  RunBuilder run;
  for (size_t i = 0; i < c.Aux.size(); ++i) run.Add({Hms(12, 0, 0) + static_cast<int32_t>(i), 60, 0, c.Aux[i]});
  const std::vector<Event> falls = Find(run, EventKind::AuxFall);
  if (c.First == 0) {
    EXPECT_TRUE(falls.empty());
    return;
  }
  ASSERT_EQ(falls.size(), 1u);
  EXPECT_EQ(falls[0].FirstSample, c.First);
  EXPECT_EQ(falls[0].LastSample, c.Last);
  EXPECT_EQ(falls[0].AuxFrom, c.Aux[static_cast<size_t>(c.First - 1)]);
  EXPECT_EQ(falls[0].AuxTo, c.Aux[static_cast<size_t>(c.Last - 1)]);
}

// 0.5 steps of the auxiliary scale are 7.143 recorded units, 0.49 steps
// 7.00014.
INSTANTIATE_TEST_SUITE_P(
    Cases, Falls,
    ::testing::Values(FallCase{"HalfAStep", {30, 26, 22.857f, 25}, 1, 3},
                      FallCase{"JustUnderHalfAStep", {30, 26, 22.99986f, 25}, 0, 0},
                      FallCase{"PausingFlat", {31, 30, 26, 26, 26, 20, 20, 21}, 1, 7},
                      FallCase{"ARiseEndsIt", {30, 26, 27, 25, 20, 19}, 3, 6},
                      FallCase{"AtTheEndOfTheRun", {40, 41, 35, 30}, 2, 4}),
    [](const auto& info) { return std::string(info.param.Name); });

// Limits: 60 km/h from km 1 to 2, 40 under red from km 1.5 to 2.
EventSettings WithLimits(const SpeedLimits& limits, double margin = 0) {
  EventSettings settings;
  // The settings hold a pointer to the caller's limits, so these must outlive the settings; a
  // temporary must not be passed.
  settings.Limits = &limits;
  settings.Thresholds.Margin = margin;
  return settings;
}

TEST(Events, OverspeedIsMoreThanTheMarginOverTheLimit) {
  const SpeedLimits limits({{0, 10, 60}});
  // With a limit of 60 and a margin of 5, exactly 65 km/h is still no overspeed, while 65.5 is.
  for (const auto& [speed, expected] : {std::pair{65.0f, 0u}, std::pair{65.5f, 1u}}) {
    RunBuilder run;
    run.Steady(Hms(9, 0, 0), 3, 50).Steady(Hms(9, 0, 3), 4, speed).Steady(Hms(9, 0, 7), 3, 50);
    const std::vector<Event> over = Find(run, EventKind::Overspeed, WithLimits(limits, 5));
    ASSERT_EQ(over.size(), expected) << speed;
    if (expected == 0) continue;
    EXPECT_EQ(over[0].FirstSample, 4);
    EXPECT_EQ(over[0].LastSample, 7);
    EXPECT_EQ(over[0].Limit, 60);
    // The excess counts from the limit itself, not from the limit plus the margin: 65.5 - 60 =
    // 5.5.
    EXPECT_EQ(EventDetail(over[0]), "+5.5");
  }
}

TEST(Events, NoLimitsNoOverspeed) {
  RunBuilder run;
  run.Steady(Hms(9, 0, 0), 5, 300);
  EXPECT_TRUE(Find(run, EventKind::Overspeed).empty());
  for (const Event& e : FindEvents(run.Samples(), {})) EXPECT_FALSE(e.Limit);
}

TEST(Events, AnOverspeedKeepsTheLowestLimitItRanOver) {
  // 100 km/h covers 1 km in 36 s: the run leaves the 120 stretch for the
  // 80 one and then reaches a part without limit.
  const SpeedLimits limits({{0, 1, 120}, {1, 2, 80}, {2, 2.5, 90}});
  RunBuilder run;
  // 99 steps of about 27.8 m reach 2.75 km, past the last limit at 2.5 km.
  run.Steady(Hms(9, 0, 0), 100, 100);
  const std::vector<Event> over = Find(run, EventKind::Overspeed, WithLimits(limits));
  // The limit changes from 80 to 90 at km 2, but 100 km/h is over both, so the overspeed goes on
  // as one event.
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].Limit, 80);
  // One sample covers about 0.028 km, so the border can be met only to within that distance.
  EXPECT_NEAR(over[0].StartKm, 1.0, 0.03);
  EXPECT_NEAR(over[0].EndKm, 2.5, 0.03);
  EXPECT_EQ(EventDetail(over[0]), "+20.0");

  EventSettings settings = WithLimits(limits);
  // The 1.5 km over the limit take 54 s at 100 km/h, less than the 60 s now asked for.
  settings.Thresholds.OverspeedMinSeconds = 60;
  EXPECT_TRUE(Find(run, EventKind::Overspeed, settings).empty());
}

TEST(Events, KilometresCountFromTheStartUpOrDown) {
  RunBuilder run;
  // The first sample adds no distance and the second adds 10 m, so the stop begins 0.01 km from
  // the start: at 12.51 counting up and 12.49 counting down. Its 12 samples last 11 s, enough for
  // the default minimum.
  run.Steady(Hms(9, 0, 0), 2, 36).Steady(Hms(9, 0, 2), 12, 0);  // 10 m a second, then a stop
  for (const auto& [counting, km] : {std::pair{KmCounting{12.5, true, nullptr}, 12.51}, std::pair{KmCounting{12.5, false, nullptr}, 12.49}}) {
    EventSettings settings;
    settings.Km = counting;
    const std::vector<Event> stops = Find(run, EventKind::Stop, settings);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NEAR(stops[0].StartKm, km, 1e-9);
    EXPECT_EQ(stops[0].StartMetres, 10.0f);
  }
  // 12.5 is exact in single precision, so it survives unchanged, unlike 12.3 below.
  EXPECT_EQ(KmCountingOf("12.5", false).StartKm, 12.5);
  // The grid takes its start in single precision.
  EXPECT_EQ(KmCountingOf("12.3", true).StartKm, static_cast<double>(12.3f));
}

TEST(Events, AreListedInTheOrderOfTheirFirstSample) {
  RunBuilder run;
  run.Add({{Hms(9, 0, 0), 50, 3, 40}, {Hms(9, 0, 1), 50, 1, 30}, {Hms(9, 0, 2), 50, 1, 20}})
      .Steady(Hms(9, 0, 3), 12, 0, 1, 25);
  std::vector<std::pair<int32_t, EventKind>> seen;
  for (const Event& e : FindEvents(run.Samples(), {})) seen.emplace_back(e.FirstSample, e.Kind);
  const std::vector<std::pair<int32_t, EventKind>> expected = {
      {1, EventKind::AuxFall}, {2, EventKind::Red}, {2, EventKind::Indication}, {4, EventKind::Stop}};
  // The fall runs over samples 1 to 3 and ends with the rise to 25, and the stop starts at 4. Red
  // and the colour change both begin at sample 2, so the list also fixes the order of these two
  // kinds on a tie.
  EXPECT_EQ(seen, expected);
}


struct GapCase {
  const char* Name;
  // To may be 24:00:00 or later to mean the next day; the test wraps it before adding the sample.
  int32_t From, To;       // the times of day of samples 3 and 4
  int64_t GapMinSeconds;
  int64_t Duration;       // 0 when no gap
};

class Gaps : public ::testing::TestWithParam<GapCase> {};

// Samples 1 to 3 a second apart, then 4 and 5 a second apart: the one step
// from 3 to 4 is the gap, if any.
TEST_P(Gaps, AreStepsLongerThanTheShortestGap) {
  const GapCase& c = GetParam();
  RunBuilder run;
  constexpr int32_t kDay = 24 * 3600;
  run.Add({{c.From - 2, 40}, {c.From - 1, 40}, {c.From, 30}, {c.To % kDay, 72}, {(c.To + 1) % kDay, 40}});
  EventSettings settings;
  settings.Thresholds.GapMinSeconds = c.GapMinSeconds;
  settings.Km = {100, false, nullptr};
  const std::vector<Event> gaps = Find(run, EventKind::Gap, settings);
  if (c.Duration == 0) {
    EXPECT_TRUE(gaps.empty()) << gaps.size();
    return;
  }
  // With a threshold of 0 each of the four one-second steps is longer than the threshold, so four
  // gaps come out and the checks for a single gap don't apply.
  if (c.GapMinSeconds == 0) {
    ASSERT_EQ(gaps.size(), 4u);
    return;
  }
  ASSERT_EQ(gaps.size(), 1u);
  const Event& e = gaps[0];
  EXPECT_EQ(e.FirstSample, 3);
  EXPECT_EQ(e.LastSample, 4);
  EXPECT_EQ(e.DurationSeconds, c.Duration);
  EXPECT_EQ(e.StartMinutes * 60 + e.StartSeconds, c.From % (24 * 3600));
  EXPECT_EQ(e.EndMinutes * 60 + e.EndSeconds, c.To % (24 * 3600));
  EXPECT_EQ(e.StartMetres, run.Samples()[3].Distance);
  EXPECT_EQ(e.EndMetres, run.Samples()[4].Distance);
  EXPECT_DOUBLE_EQ(e.EndKm, 100 - static_cast<double>(e.EndMetres) / 1000);
  // The higher speed of the two samples at the ends of the gap, 30 and 72.
  EXPECT_EQ(e.MaxSpeed, 72);
  EXPECT_EQ(EventDetail(e), "");
}

// The step must be longer than the threshold, so 5 s against 5 and 60 s against 60 make no gap. A
// clock going back by one second counts as passing midnight: -1 + 86400 = 86399 s.
INSTANTIATE_TEST_SUITE_P(
    Events, Gaps,
    ::testing::Values(GapCase{"FiveSecondsIsNone", Hms(9, 0, 0), Hms(9, 0, 5), 5, 0},
                      GapCase{"SixSecondsIsOne", Hms(9, 0, 0), Hms(9, 0, 6), 5, 6},
                      GapCase{"FiveMinutes", Hms(9, 0, 0), Hms(9, 5, 0), 5, 300},
                      GapCase{"OverMidnightShort", Hms(23, 59, 59), Hms(24, 0, 1), 5, 0},
                      GapCase{"OverMidnightLong", Hms(23, 59, 58), Hms(24, 0, 4), 5, 6},
                      GapCase{"ABackwardStepWrapsToNearlyADay", Hms(9, 0, 0), Hms(8, 59, 59), 5, 24 * 3600 - 1},
                      GapCase{"ThresholdOfAMinute", Hms(9, 0, 0), Hms(9, 1, 0), 60, 0},
                      GapCase{"ThresholdZeroTakesEverySecond", Hms(9, 0, 0), Hms(9, 0, 1), 0, 1}),
    [](const ::testing::TestParamInfo<GapCase>& info) { return std::string(info.param.Name); });

TEST(Events, AGapLeavesTheDistancesAndTheOtherEventsAsTheyWere) {
  // The origin record's time is not the run's: the first sample after it
  // makes no gap however far apart they are.
  RunBuilder run;
  // Samples 1 to 20 end at 9:00:19 and 21 to 40 start at 9:10:00, so the gap lasts 600 - 19 = 581
  // s and the whole run 600 + 19 = 619 s.
  run.Steady(Hms(9, 0, 0), 20, 0).Steady(Hms(9, 10, 0), 20, 0);
  const std::vector<Event> events = FindEvents(run.Samples(), {});
  std::vector<std::pair<int32_t, EventKind>> seen;
  for (const Event& e : events) seen.emplace_back(e.FirstSample, e.Kind);
  // One stop over the whole run, the gap inside it.
  const std::vector<std::pair<int32_t, EventKind>> expected = {{1, EventKind::Stop}, {20, EventKind::Gap}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(events[0].DurationSeconds, 619);
  EXPECT_EQ(events[1].DurationSeconds, 581);
}

// A run of a few hundred samples in which every kind of event comes again
// and again, at every distance from any border the parts may have: stops,
// red under way, colour changes, falls, overspeeds and gaps, across
// midnight too. The pseudo-random stretches are the same at every run.
RunBuilder EveryKindOfEvent() {
  RunBuilder run;
  uint32_t state = 2024;
  auto below = [&state](uint32_t n) {
    // The product wraps at 32 bits, which is defined for unsigned numbers. The lowest 8 bits are
    // dropped below because in a generator of this kind they repeat after few draws. Each draw
    // moves the shared state, so adding, removing or reordering a call changes the rest of the
    // run.
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  // Ten minutes before midnight, so the run passes it. The time keeps growing past 24:00 and is
  // wrapped only when a sample is added.
  int32_t time = Hms(23, 50, 0);
  float aux = 50;
  for (int stretch = 0; stretch < 60; ++stretch) {
    const int32_t length = 1 + static_cast<int32_t>(below(14));
    const float speed = below(4) == 0 ? 0.5f : 20.0f + static_cast<float>(below(100));
    // About a third of the stretches get a code from 8 to 11, which continues the colour before
    // it.
    const uint16_t code = static_cast<uint16_t>(below(3) == 0 ? 8 + below(4) : below(8));
    for (int32_t i = 0; i < length; ++i) {
      // Falls of a step or more, broken by rises.
      aux = below(5) == 0 ? aux + 3 : aux - static_cast<float>(below(6));
      const float jitter = below(3) == 0 ? -static_cast<float>(below(3)) : 0.0f;
      run.Add({time % (24 * 3600), speed + jitter, code, aux});
      // About one step in twelve takes 6 to 35 s, longer than the 5 s used in most of the gap
      // cases; the others take one second.
      time += below(12) == 0 ? 6 + static_cast<int32_t>(below(30)) : 1;
    }
  }
  return run;
}

// Puts an event into one line for comparison. %a writes floating values exactly, so a difference
// in the last bit shows, where rounded decimals could hide it. The words before the limit keep a
// missing limit apart from a limit of 0.
std::string EventText(const Event& e) {
  char text[512];
  std::snprintf(text, sizeof text, "%s %d-%d %u:%u %u:%u %lld %a %a %a %a %a %s%a %d>%d %a>%a %a",
                std::string(EventKindName(e.Kind)).c_str(), e.FirstSample, e.LastSample, e.StartMinutes,
                e.StartSeconds, e.EndMinutes, e.EndSeconds, static_cast<long long>(e.DurationSeconds), e.StartKm,
                e.EndKm, static_cast<double>(e.StartMetres), static_cast<double>(e.EndMetres),
                static_cast<double>(e.MaxSpeed), e.Limit ? "limit " : "no limit ", e.Limit.value_or(0),
                static_cast<int>(e.FromColour), static_cast<int>(e.ToColour), static_cast<double>(e.AuxFrom),
                static_cast<double>(e.AuxTo), e.MaxExcess);
  return text;
}

std::vector<std::string> EventTexts(const std::vector<Event>& events) {
  std::vector<std::string> texts;
  for (const Event& e : events) texts.push_back(EventText(e));
  return texts;
}

struct PartsCase {
  const char* Name;
  bool Limits;
  bool CountDown;
  bool Calibrated;
};

class EventsInParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(EventsInParts, AreTheEventsOfTheWholeRun) {
  const PartsCase& c = GetParam();
  const RunBuilder run = EveryKindOfEvent();
  const std::vector<TSample>& samples = run.Samples();
  // The limits and calibration points below are scaled by the run's length, so they keep their
  // places along it if the generator changes.
  const double lengthKm = samples.back().Distance / 1000.0;
  // Rows for every colour and for one, overlapping, some ending inside the run.
  const SpeedLimits limits({{0, lengthKm / 3, 60},
                            {lengthKm / 4, lengthKm, 90},
                            {lengthKm / 2, lengthKm / 2 + 1, 45, IndicationColour::Green},
                            {-1, lengthKm + 1, 70, IndicationColour::Red}});
  EventSettings settings;
  if (c.Limits) settings.Limits = &limits;
  // Counting down starts half a kilometre above the run's length, so the kilometres end at about
  // 0.5 and don't pass zero.
  settings.Km.StartKm = c.CountDown ? lengthKm + 0.5 : 12;
  settings.Km.CountUp = !c.CountDown;
  if (c.Calibrated) {
    // The points lie at 0, 40 and 100 percent of the run's metres, and their kilometres rise by
    // 0.5 over the first part and 1.5 over the second, so no single straight line could stand in
    // for the calibration.
    settings.Km.TrueKm = std::make_shared<const Calibration>(
        std::vector<CalibrationPoint>{{0, 7, 1}, {lengthKm * 400, 7.5L, 2}, {lengthKm * 1000, 9, 3}}, true);
  }
  const std::vector<Event> whole = FindEvents(samples, settings);
  const std::vector<std::string> expected = EventTexts(whole);

  // Every kind the rules find here comes across or at a border of parts of 7.
  constexpr int32_t kSeven = 7;
  // Guards the comparison below: if the generated run stopped having events at the borders, the
  // parts would agree without the joining being tested.
  for (int k = 0; k < kEventKindCount; ++k) {
    const auto kind = static_cast<EventKind>(k);
    if (kind == EventKind::Overspeed && !c.Limits) continue;
    bool crosses = false;
    for (const Event& e : whole) {
      // Samples 1 to 7 are part 0 and 8 to 14 part 1: an event from 6 to 9 gives 5 / 7 = 0 and 8 /
      // 7 = 1, so it crosses.
      const bool across = (e.FirstSample - 1) / kSeven != (e.LastSample - 1) / kSeven;
      // A colour change has one sample and can't reach across a border. It counts when it is the
      // first sample of a later part, such as 8, because the colour before it then lies in the
      // part before.
      const bool atTheStart = (e.FirstSample - 1) % kSeven == 0 && e.FirstSample > 1;
      crosses = crosses || (e.Kind == kind && (across || atTheStart));
    }
    EXPECT_TRUE(crosses) << EventKindName(kind);
  }

  // From one sample a part, where each step crosses a border, up to a single part that holds the
  // whole run.
  for (const size_t part : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, samples.size()}) {
    for (const int threads : {1, 4}) {
      EXPECT_EQ(EventTexts(FindEvents(samples, settings, threads, part)), expected)
          << part << " samples a part, " << threads << " threads";
    }
  }
  // Parts of the size the threads choose: the run is too short to be cut.
  EXPECT_EQ(EventTexts(FindEvents(samples, settings, 4)), expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, EventsInParts,
                         ::testing::Values(PartsCase{"WithoutLimits", false, false, false},
                                           PartsCase{"WithLimits", true, false, false},
                                           PartsCase{"CountingDown", true, true, false},
                                           PartsCase{"Calibrated", true, false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace lenta
