// The speed and auxiliary traces, the time traces, the step trace and the
// indication bars, each stage on its own at the call level. At the default
// scale of 25 a sample at distance 25x lies in column x.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "chart/ReDraw.h"
#include "data/Error.h"
#include "tests/chart/StageCalls.h"
#include "tests/chart/SyntheticRun.h"

namespace lenta::test {
namespace {

constexpr float At(int32_t column) { return 25.0f * static_cast<float>(column); }

// Minutes of the day for h:m.
constexpr uint16_t Hm(int h, int m) { return static_cast<uint16_t>(h * 60 + m); }

const CallLog kTracePen = {PenWidth(2), PenColor(clBlack)};

CallLog WithPen(const CallLog& pen, const CallLog& calls) {
  CallLog out = pen;
  out.insert(out.end(), calls.begin(), calls.end());
  return out;
}

TEST(SpeedTraceTest, RowsRoundTwiceTheSpeedToEven) {
  struct Case {
    float Speed;
    int32_t Y;
  };
  for (const Case& c : {Case{0.25f, 591}, Case{0.75f, 589}, Case{150, 291}, Case{-5, 601}}) {
    lenta::Run state = MakeRun({{.Distance = At(4), .Speed = c.Speed}});
    EXPECT_EQ(StageCalls(DrawSpeedTrace, state), WithPen(kTracePen, {MoveTo(4, c.Y), LineTo(4, c.Y)})) << c.Speed;
  }
}

TEST(SpeedTraceTest, AuxRowsMultiplyByTheFactor) {
  struct Case {
    float Aux;
    int32_t Y;
  };
  // 14.286 units make one 40 px label step; negative values go below the
  // zero line at H - 110.
  for (const Case& c : {Case{0, 491}, Case{14.286f, 451}, Case{71.43f, 291}, Case{-10, 519}}) {
    lenta::Run state = MakeRun({{.Distance = At(4), .AuxValue = c.Aux}});
    EXPECT_EQ(StageCalls(DrawAuxTrace, state), (CallLog{MoveTo(4, c.Y), LineTo(4, c.Y)})) << c.Aux;
  }
}

TEST(SpeedTraceTest, SkipAndStopRules) {
  // Column 0 draws nothing; the later samples join up; the sample at
  // column W ends the trace even though one after it lies on the chart.
  lenta::Run state = MakeRun({{.Distance = 0, .Speed = 10},
                            {.Distance = At(0), .Speed = 20},
                            {.Distance = At(1), .Speed = 30},
                            {.Distance = At(984), .Speed = 40},
                            {.Distance = At(985), .Speed = 50},
                            {.Distance = At(500), .Speed = 60}});
  EXPECT_EQ(StageCalls(DrawSpeedTrace, state), WithPen(kTracePen, {MoveTo(0, 571), LineTo(1, 531), LineTo(984, 511)}));
}

TEST(SpeedTraceTest, SkippedSamplesLeaveThePenAtTheLastPointDrawn) {
  // Scrolled left by 100 px: samples at -60 and -20 are skipped, so the
  // first line runs from sample 1's point outside the chart.
  lenta::Run state = MakeRun({{.Distance = At(0), .Speed = 10},
                            {.Distance = At(40), .Speed = 20},
                            {.Distance = At(80), .Speed = 30},
                            {.Distance = At(120), .Speed = 40},
                            {.Distance = At(160), .Speed = 50}});
  const CallLog speed = StageCalls(DrawSpeedTrace, state, {}, -100);
  EXPECT_EQ(speed, WithPen(kTracePen, {MoveTo(-100, 571), LineTo(20, 511), LineTo(60, 491)}));
  EXPECT_EQ(Lines(speed)[0], (DrawnLine{-100, 571, 20, 511, clBlack, 2}));
}

TEST(SpeedTraceTest, TheOriginRecordIsSampleOnesPredecessor) {
  // With the offset right of the chart, the origin record's column is not
  // left of W, so sample 1 (at a negative distance) draws nothing.
  lenta::Run state = MakeRun({{.Distance = At(-500), .Speed = 10}, {.Distance = At(-400), .Speed = 20}});
  EXPECT_EQ(StageCalls(DrawSpeedTrace, state, {}, 1000), WithPen(kTracePen, {MoveTo(500, 571), LineTo(600, 551)}));
}

TEST(SpeedTraceTest, RealTapeMovesOnlyTheAuxTraceAndEndsItEarlier) {
  lenta::Run state = MakeRun({{.Distance = At(100), .AuxValue = 0}, {.Distance = At(900), .AuxValue = 0}});
  const ViewSettings realTape{.RealTape = true};
  EXPECT_EQ(StageCalls(DrawSpeedTrace, state, realTape),
            WithPen(kTracePen, {MoveTo(100, 591), LineTo(100, 591), LineTo(900, 591)}));
  // Sample 2 lands at 1060, beyond the edge.
  EXPECT_EQ(StageCalls(DrawAuxTrace, state, realTape), (CallLog{MoveTo(260, 491), LineTo(260, 491)}));
}

TEST(SawtoothTest, LevelsRoundTheTenthsOfSecondsToEven) {
  struct Case {
    uint16_t Minutes;
    uint16_t Seconds;
    int32_t Y;
  };
  const Case cases[] = {
      {Hm(10, 30), 5, 261},  {Hm(10, 30), 15, 259},  // 0.5 goes to 0, 1.5 to 2
      {Hm(10, 30), 25, 259}, {Hm(10, 0), 35, 257},   // 2.5 goes to 2, 3.5 to 4
      {Hm(10, 59), 55, 81},  {Hm(10, 29), 59, 81},   // 179.5 and 179.9 go to 180
      {Hm(10, 15), 0, 171},                          // 90
      {65535, 65535, 97},                            // (3932100 + 65535) mod 1800 = 1635; 163.5 goes to 164
  };
  for (const Case& c : cases) {
    lenta::Run state = MakeRun({{.Distance = At(100), .Minutes = c.Minutes, .Seconds = c.Seconds}});
    EXPECT_EQ(StageCalls(DrawSawtooth, state), (CallLog{MoveTo(100, c.Y), LineTo(100, c.Y)}))
        << c.Minutes << " min " << c.Seconds << " s";
  }
}

TEST(SawtoothTest, DropsAtTheHalfHourAtThePredecessorsColumn) {
  struct Case {
    const char* Name;
    uint16_t Seconds2;
    CallLog Expected;
  };
  const Case cases[] = {
      {"10:29:59 then 10:30:00", 0, {MoveTo(100, 81), LineTo(100, 81), LineTo(100, 261), LineTo(200, 261)}},
      {"10:29:59 then 10:30:01", 1, {MoveTo(100, 81), LineTo(100, 81), LineTo(200, 261)}},
  };
  for (const Case& c : cases) {
    lenta::Run state = MakeRun({{.Distance = At(100), .Minutes = Hm(10, 29), .Seconds = 59},
                              {.Distance = At(200), .Minutes = Hm(10, 30), .Seconds = c.Seconds2}});
    EXPECT_EQ(StageCalls(DrawSawtooth, state), c.Expected) << c.Name;
  }
}

TEST(SawtoothTest, FirstSampleOnTheHalfHourDrawsTheBaselineFromColumnZero) {
  lenta::Run state = MakeRun({{.Distance = At(100), .Minutes = Hm(10, 30), .Seconds = 0}});
  EXPECT_EQ(StageCalls(DrawSawtooth, state), (CallLog{MoveTo(100, 261), LineTo(0, 261), LineTo(100, 261)}));
}

TEST(SawtoothTest, FollowsSamplesLeftOfTheChartButDropsOnlyOnIt) {
  lenta::Run state = MakeRun({{.Distance = At(100), .Minutes = Hm(9, 59), .Seconds = 59},
                            {.Distance = At(200), .Minutes = Hm(10, 0), .Seconds = 0},
                            {.Distance = At(1100), .Minutes = Hm(10, 0), .Seconds = 1},
                            {.Distance = At(1200), .Minutes = Hm(10, 30), .Seconds = 0},
                            {.Distance = At(2000), .Minutes = Hm(10, 30), .Seconds = 5}});
  // Offset -1000: columns -900, -800, 100, 200, 1000. Sample 2's half hour
  // lies off the chart and does not drop; sample 4's does.
  EXPECT_EQ(StageCalls(DrawSawtooth, state, {}, -1000), (CallLog{MoveTo(-900, 81), LineTo(-900, 81), LineTo(-800, 261),
                                                      LineTo(100, 261), LineTo(100, 261), LineTo(200, 261)}));
}

const CallLog kHourPen = {PenColor(clGray), PenWidth(5)};

TEST(HourStepTest, LevelsAreSevenAndAHalfPixelsPerHourRoundedToEven) {
  struct Case {
    int Hour;
    int32_t Y;
  };
  for (const Case& c :
       {Case{0, 261}, Case{1, 253}, Case{3, 239}, Case{5, 223}, Case{12, 171}, Case{24, 81}, Case{1092, 261 - 8190}}) {
    lenta::Run state = MakeRun({{.Distance = At(100), .Minutes = static_cast<uint16_t>(c.Hour * 60), .Seconds = 5}});
    EXPECT_EQ(StageCalls(DrawHourSteps, state), WithPen(kHourPen, {MoveTo(80, c.Y), LineTo(80, c.Y)})) << "hour " << c.Hour;
  }
}

TEST(HourStepTest, OnlySecondFiveOfMinuteZeroDraws) {
  // Hour 9 is at 68 px (67.5 to even), hour 10 at 75 px.
  lenta::Run state = MakeRun({{.Distance = At(100), .Minutes = Hm(9, 59), .Seconds = 58},
                            {.Distance = At(110), .Minutes = Hm(10, 0), .Seconds = 4},
                            {.Distance = At(120), .Minutes = Hm(10, 0), .Seconds = 5},
                            {.Distance = At(130), .Minutes = Hm(10, 0), .Seconds = 6},
                            {.Distance = At(140), .Minutes = Hm(10, 1), .Seconds = 5}});
  EXPECT_EQ(StageCalls(DrawHourSteps, state), WithPen(kHourPen, {MoveTo(80, 193), MoveTo(80, 193), MoveTo(90, 186),
                                                      LineTo(100, 186), MoveTo(110, 186), MoveTo(120, 186)}));
}

TEST(HourStepTest, RunsTwentyPixelsLeftOfTheDataUntilColumnWPlusTwenty) {
  lenta::Run state = MakeRun({{.Distance = At(20), .Minutes = Hm(0, 0), .Seconds = 5},
                            {.Distance = At(21), .Minutes = Hm(0, 0), .Seconds = 5},
                            {.Distance = At(500), .Minutes = Hm(10, 59), .Seconds = 0},
                            {.Distance = At(1004), .Minutes = Hm(11, 0), .Seconds = 5},
                            {.Distance = At(1005), .Minutes = Hm(12, 0), .Seconds = 5},
                            {.Distance = At(600), .Minutes = Hm(12, 0), .Seconds = 5}});
  // Column 20 gives hour-step column 0: nothing. Hour 11 is at 82 px.
  EXPECT_EQ(StageCalls(DrawHourSteps, state),
            WithPen(kHourPen, {MoveTo(0, 261), LineTo(1, 261), MoveTo(480, 186), LineTo(984, 179)}));
  // The other loops stopped at column 1004.
  EXPECT_EQ(OfKind(StageCalls(DrawSpeedTrace, state), CallKind::LineTo).size(), 3u);
}

TEST(StepTraceTest, EdgesAtElevenPixelsPerUnitAndLevelsAtTen) {
  struct Case {
    const char* Name;
    uint16_t V1;
    uint16_t V2;
    CallLog Expected;
  };
  const Case cases[] = {
      {"constant 2", 2, 2, {MoveTo(0, 26), LineTo(0, 24), LineTo(100, 26), LineTo(200, 26)}},
      {"0 to 3", 0, 3, {MoveTo(0, 46), LineTo(100, 46), LineTo(100, 13), LineTo(200, 16)}},
      {"3 to 0", 3, 0, {MoveTo(0, 16), LineTo(0, 13), LineTo(100, 16), LineTo(100, 46), LineTo(200, 46)}},
      {"3 to 2", 3, 2, {MoveTo(0, 16), LineTo(0, 13), LineTo(100, 16), LineTo(100, 24), LineTo(200, 26)}},
      {"65535",
       65535,
       65535,
       {MoveTo(0, 46 - 655350), LineTo(0, 46 - 720885), LineTo(100, 46 - 655350), LineTo(200, 46 - 655350)}},
  };
  for (const Case& c : cases) {
    lenta::Run state = MakeRun({{.Distance = At(100), .StepValue = c.V1}, {.Distance = At(200), .StepValue = c.V2}});
    EXPECT_EQ(StageCalls(DrawStepTrace, state), WithPen(kTracePen, c.Expected)) << c.Name;
  }
}

TEST(StepTraceTest, FollowsEverySampleAndStopsAtTheRightEdge) {
  lenta::Run state = MakeRun({{.Distance = At(-50), .StepValue = 1},
                            {.Distance = At(985), .StepValue = 1},
                            {.Distance = At(10), .StepValue = 1}});
  EXPECT_EQ(StageCalls(DrawStepTrace, state), WithPen(kTracePen, {MoveTo(0, 36), LineTo(0, 35), LineTo(-50, 36)}));
}

TEST(StepTraceTest, RealTapeShiftEntersBeforeRounding) {
  // At scale 25 the trace moves 216 px left and so runs on to data column
  // W + 216. At scale 40 the shift is -135 (odd): a quotient of 0.5 gives
  // Round(-134.5) = -134, where shifting after rounding would give -135.
  lenta::Run state = MakeRun({{.Distance = At(100)}, {.Distance = At(1200)}, {.Distance = At(1201)}});
  EXPECT_EQ(StageCalls(DrawStepTrace, state, {.RealTape = true}),
            WithPen(kTracePen, {MoveTo(-216, 46), LineTo(-116, 46), LineTo(984, 46)}));

  lenta::Run half = MakeRun({{.Distance = 20}});
  EXPECT_EQ(StageCalls(DrawStepTrace, half, {.Scale = 40, .RealTape = true}),
            WithPen(kTracePen, {MoveTo(-135, 46), LineTo(-134, 46)}));
}

const CallLog kBarPen = {PenWidth(2), PenColor(clWhite)};

// The three lines of a bar in row k from column x0 to x1.
CallLog Bar(int row, int32_t x0, int32_t x1) {
  CallLog out;
  for (int j = 0; j < 3; ++j) {
    const int32_t y = 601 - 520 - 6 * row - 2 * j;
    out.push_back(MoveTo(x0, y));
    out.push_back(LineTo(x1, y));
  }
  return out;
}

CallLog Join(std::initializer_list<CallLog> parts) {
  CallLog out;
  for (const CallLog& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(IndicationBarTest, RowsAndColoursOfTheCodes) {
  struct Case {
    uint16_t Code;
    RgbColor Color;
    int Row;
  };
  const Case cases[] = {{0, clWhite, 1},  {1, clRed, 2},    {2, clWhite, 1}, {3, clYellow, 3},
                        {4, clYellow, 3}, {5, clYellow, 3}, {6, clGreen, 4}, {7, clGreen, 4}};
  for (const Case& c : cases) {
    lenta::Run state = MakeRun({{.Distance = At(100), .IndicationCode = c.Code}});
    EXPECT_EQ(StageCalls(DrawIndicationBars, state), Join({kBarPen, {PenColor(c.Color)}, Bar(c.Row, 0, 100)})) << "code " << c.Code;
  }
  // Row 1 lies at 75, 73, 71 and row 4 at 57, 55, 53 with H = 601.
  EXPECT_EQ(Bar(1, 0, 1)[0], MoveTo(0, 75));
  EXPECT_EQ(Bar(4, 0, 1)[4], MoveTo(0, 53));
}

TEST(IndicationBarTest, CodesAboveSevenExtendTheLastBar) {
  lenta::Run state = MakeRun({{.Distance = At(100), .IndicationCode = 1},
                            {.Distance = At(200), .IndicationCode = 9},
                            {.Distance = At(300), .IndicationCode = 9},
                            {.Distance = At(400), .IndicationCode = 0}});
  EXPECT_EQ(StageCalls(DrawIndicationBars, state), Join({kBarPen,
                                    {PenColor(clRed)},
                                    Bar(2, 0, 100),
                                    Bar(2, 100, 200),
                                    Bar(2, 200, 300),
                                    {PenColor(clWhite)},
                                    Bar(1, 300, 400)}));
}

TEST(IndicationBarTest, NoBarBeforeTheFirstCodeUpToSeven) {
  lenta::Run state = MakeRun({{.Distance = At(100), .IndicationCode = 65535},
                            {.Distance = At(200), .IndicationCode = 3},
                            {.Distance = At(985), .IndicationCode = 3}});
  EXPECT_EQ(StageCalls(DrawIndicationBars, state), Join({kBarPen, {PenColor(clYellow)}, Bar(3, 100, 200)}));
}

TEST(IndicationBarTest, BarsLeftOfTheChartAreStillIssued) {
  lenta::Run state = MakeRun({{.Distance = At(100), .IndicationCode = 6}, {.Distance = At(300), .IndicationCode = 6}});
  EXPECT_EQ(StageCalls(DrawIndicationBars, state, {}, -250),
            Join({kBarPen, {PenColor(clGreen)}, Bar(4, -250, -150), {PenColor(clGreen)}, Bar(4, -150, 50)}));
}

// A column that cannot be rounded ends a trace with the error, after every
// call for the samples before it, also those of earlier stretches of the
// walk, has reached the canvas: the calls are those of the run cut before
// that sample.
TEST(TraceStagesTest, AFailingColumnEndsTheStageAfterTheCallsBeforeIt) {
  const TraceStage stages[] = {DrawSpeedTrace, DrawAuxTrace,  DrawSawtooth,
                               DrawHourSteps,  DrawStepTrace, DrawIndicationBars};
  lenta::Run failing = SyntheticRun(700);
  failing.Samples[600].Distance = 3e38f;
  lenta::Run cut = SyntheticRun(700);
  cut.SampleCount = 600;
  for (size_t k = 0; k < std::size(stages); ++k) {
    RecordingCanvas canvas;
    const ChartContext ctx{failing, canvas, ChartMapping(0, kStartScale), 0, 0};
    EXPECT_THROW(stages[k](ctx), Error) << "stage " << k;
    const CallLog expected = StageCalls(stages[k], cut);
    EXPECT_GT(expected.size(), 300u) << "stage " << k;
    EXPECT_EQ(canvas.Calls(), expected) << "stage " << k;
  }
}

}  // namespace
}  // namespace lenta::test
