// ReDraw as a whole: the entry, the real-tape shifts, an empty run and the
// failures.
#include <gtest/gtest.h>

#include "chart/ReDraw.h"
#include "data/Error.h"
#include "tests/chart/StageCalls.h"
#include "tests/chart/SyntheticRun.h"

namespace lenta::test {
namespace {

const CallLog kBackground = {BrushStyle(BrushMode::bsSolid),
                             BrushColor(clSilver),
                             FillRect(0, 0, 985, 601),
                             PenColor(clGray),
                             PenWidth(1),
                             FontColor(clGray)};

TEST(ReDrawTest, ReadsTheScaleEditLeniently) {
  struct Case {
    const char* Text;
    int32_t Scale;
  };
  for (const Case& c : {Case{"25", 25}, Case{"25 m", 25}, Case{"-25 ", -25}, Case{"12.5", 12}, Case{" 1000", 1000},
                        Case{"abc", 0}, Case{"", 0}}) {
    EXPECT_EQ(ReadScale(c.Text), c.Scale) << '"' << c.Text << '"';
  }
}

TEST(ReDrawTest, PaintsTheBackgroundAndSetsTheGridPen) {
  EXPECT_EQ(FrameCalls(DrawBackground), kBackground);
}

TEST(ReDrawTest, NoSamplesOnlyPlacesThePenOfEveryTrace) {
  lenta::Run run = MakeRun({});
  run.SampleCount = 0;  // as at program start, before any load
  EXPECT_EQ(StageCalls(DrawSpeedTrace, run), (CallLog{PenWidth(2), PenColor(clBlack), MoveTo(0, 591)}));
  EXPECT_EQ(StageCalls(DrawAuxTrace, run), (CallLog{MoveTo(0, 491)}));
  EXPECT_EQ(StageCalls(DrawSawtooth, run), (CallLog{MoveTo(0, 261)}));
  EXPECT_EQ(StageCalls(DrawHourSteps, run), (CallLog{PenColor(clGray), PenWidth(5), MoveTo(-20, 261)}));
  EXPECT_EQ(StageCalls(DrawStepTrace, run), (CallLog{PenWidth(2), PenColor(clBlack), MoveTo(0, 46)}));
  EXPECT_EQ(StageCalls(DrawIndicationBars, run), (CallLog{PenWidth(2), PenColor(clWhite)}));
}

TEST(ReDrawTest, NoSamplesAfterAnEarlierRunStartsAtTheStaleFirstSample) {
  // Entries from SampleCount on keep an earlier run; the traces' start
  // points still read sample 1, as the fixed table would.
  lenta::Run run = MakeRun({{.Distance = 2500, .Speed = 50, .StepValue = 1}});
  run.SampleCount = 1;
  EXPECT_EQ(StageCalls(DrawSpeedTrace, run), (CallLog{PenWidth(2), PenColor(clBlack), MoveTo(100, 491)}));
  EXPECT_EQ(StageCalls(DrawStepTrace, run), (CallLog{PenWidth(2), PenColor(clBlack), MoveTo(0, 36)}));
}

TEST(ReDrawTest, RealTapeShiftsRoundTheirQuotientsToEven) {
  struct Case {
    int32_t Scale;
    int32_t AuxShift;
    int32_t StepShift;
  };
  // 4000 / 64 = 62.5 and 5400 / 48 = 112.5 are ties.
  for (const Case& c : {Case{25, 160, -216}, Case{64, 62, -84}, Case{48, 83, -112}, Case{-25, -160, 216}}) {
    lenta::Run run = MakeRun({{.Distance = 0}});
    const ViewSettings view{.Scale = c.Scale, .RealTape = true};
    const CallLog aux = StageCalls(DrawAuxTrace, run, view);
    const CallLog step = StageCalls(DrawStepTrace, run, view);
    ASSERT_FALSE(aux.empty());
    ASSERT_EQ(step.size(), 4u);
    EXPECT_EQ(aux[0], MoveTo(c.AuxShift, 491)) << "scale " << c.Scale;
    EXPECT_EQ(step[2], MoveTo(c.StepShift, 46)) << "scale " << c.Scale;
    // The speed trace does not move.
    EXPECT_EQ(StageCalls(DrawSpeedTrace, run, view)[2], MoveTo(0, 591)) << "scale " << c.Scale;
  }
}

TEST(ReDrawTest, ZeroScaleFailsAfterTheBackgroundWithoutRealTape) {
  lenta::Run run = MakeRun({{.Distance = 100}});
  RecordingCanvas canvas;
  try {
    ReDraw(run, StartView(), canvas, {.Scale = 0}, 0);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Kind(), ErrorKind::FloatDivideByZero);
    EXPECT_STREQ(e.what(), "Floating point division by zero");
  }
  EXPECT_EQ(canvas.Calls(), kBackground);
}

TEST(ReDrawTest, ZeroScaleFailsBeforeAnythingInRealTapeMode) {
  lenta::Run run = MakeRun({{.Distance = 100}});
  RecordingCanvas canvas;
  try {
    ReDraw(run, StartView(), canvas, {.Scale = 0, .RealTape = true}, 0);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Floating point division by zero");
  }
  EXPECT_TRUE(canvas.Calls().empty());
}

TEST(ReDrawTest, ADistanceRoundCannotTakeEndsTheDrawingAtThatSample) {
  // At scale 1 a distance of 3e38 is far beyond the 64-bit range.
  lenta::Run run = MakeRun({{.Distance = 100}, {.Distance = 3e38f}});
  RecordingCanvas canvas;
  try {
    ReDraw(run, StartView(), canvas, {.Scale = 1}, 0);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Kind(), ErrorKind::FloatInvalid);
    EXPECT_STREQ(e.what(), "Invalid floating point operation");
  }
  // The speed trace drew sample 1 and stopped at sample 2.
  const CallLog& calls = canvas.Calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(Slice(calls, calls.size() - 3, calls.size()),
            (CallLog{PenColor(clBlack), MoveTo(100, 591), LineTo(100, 591)}));
}

TEST(ReDrawTest, AFirstSampleRoundCannotTakeFailsAtTheTraceStart) {
  lenta::Run run = MakeRun({{.Distance = 50, .Speed = 1e30f}});
  RecordingCanvas canvas;
  EXPECT_THROW(ReDraw(run, StartView(), canvas, {}, 0), Error);
  // The time grid was finished; the speed trace set its pen and no more.
  EXPECT_EQ(canvas.Calls().back(), PenColor(clBlack));
}

TEST(ReDrawTest, PositionsBeyondThirtyTwoBitsWrapOnTheWayToTheCanvas) {
  // Sample 1 lies 2^32 + 7 pixels left of the offset: the 64-bit column
  // decides that it is off the chart, and the canvas gets its low 32 bits.
  lenta::Run run = MakeRun({{.Distance = -4294967296.0f}});
  EXPECT_EQ(StageCalls(DrawSpeedTrace, run, {.Scale = 1}, 7),
            (CallLog{PenWidth(2), PenColor(clBlack), MoveTo(7, 591)}));
  EXPECT_EQ(StageCalls(DrawSawtooth, run, {.Scale = 1}, 7), (CallLog{MoveTo(7, 261), LineTo(7, 261)}));
}

}  // namespace
}  // namespace lenta::test
