#pragma once
// Runs one stage of the chart on a recording canvas, and builds small runs
// for the chart tests.
#include <gtest/gtest.h>

#include <initializer_list>

#include "chart/ChartStages.h"
#include "chart/ReDraw.h"
#include "data/NumberReading.h"
#include "data/RunState.h"
#include "scale/KmInit.h"
#include "tests/chart/RecordingCanvas.h"

namespace lenta::test {

// A sample at a distance; the other fields as given or zero.
struct SampleSpec {
  float Distance = 0;
  float Speed = 0;
  float AuxValue = 0;
  uint16_t IndicationCode = 0;
  uint16_t StepValue = 0;
  uint16_t Minutes = 0;
  uint16_t Seconds = 0;
};

inline TSample MakeSample(const SampleSpec& s) {
  TSample out;
  out.Speed = s.Speed;
  out.Distance = s.Distance;
  out.AuxValue = s.AuxValue;
  out.IndicationCode = s.IndicationCode;
  out.StepValue = s.StepValue;
  out.Minutes = s.Minutes;
  out.Seconds = s.Seconds;
  return out;
}

// A state as the window holds it after start-up (scale 25, start 0, counting
// up) with the given samples loaded.
inline RunState MakeRun(std::initializer_list<SampleSpec> samples) {
  RunState state;
  state.Scale = kStartScale;
  KmInit(state, "0", true);
  for (const SampleSpec& s : samples) state.Samples.push_back(MakeSample(s));
  state.SampleCount = static_cast<int32_t>(state.Samples.size());
  return state;
}

using TraceStage = void (*)(const ChartContext&);

// The calls of one trace stage on a fresh recording canvas of 985 x 601,
// with the context that a redraw with `view` at `offset` gives it: the
// scale read from the view into state.Scale and the real-tape shifts.
inline CallLog StageCalls(TraceStage stage, RunState& state, const ViewSettings& view = {}, int32_t offset = 0) {
  state.Scale = LenientInt(view.ScaleText);
  const TraceShifts shifts = RealTapeShifts(view.RealTape, state.Scale);
  RecordingCanvas canvas;
  const ChartContext ctx{state, canvas, ChartMapping(offset, state.Scale), shifts.Aux, shifts.Step};
  stage(ctx);
  return canvas.Calls();
}

// The calls of the kilometre grid on a fresh recording canvas, at the
// scale that state.Scale holds.
inline CallLog KmGridCalls(const RunState& state, int32_t offset = 0, bool countUp = true) {
  RecordingCanvas canvas;
  DrawKmGrid(state, canvas, offset, countUp);
  return canvas.Calls();
}

// The calls of a frame stage that takes only the canvas.
inline CallLog FrameCalls(void (*stage)(Canvas&)) {
  RecordingCanvas canvas;
  stage(canvas);
  return canvas.Calls();
}

}  // namespace lenta::test
