#pragma once
// Runs one stage of the chart on a recording canvas, and builds small runs
// for the chart tests.
#include <gtest/gtest.h>

#include <initializer_list>

#include "chart/ChartStages.h"
#include "chart/ReDraw.h"
#include "data/Run.h"
#include "tests/chart/RecordingCanvas.h"
#include "tests/chart/SyntheticRun.h"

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

// A run of the given samples after the origin record, as loaded.
inline Run MakeRun(std::initializer_list<SampleSpec> samples) {
  Run run;
  for (const SampleSpec& s : samples) run.Samples.push_back(MakeSample(s));
  run.SampleCount = static_cast<int32_t>(run.Samples.size());
  return run;
}

using TraceStage = void (*)(const ChartContext&);

// The calls of one trace stage on a fresh recording canvas of 985 x 601,
// with the context that a redraw with `settings` at `offset` gives it: the
// settings' scale and the real-tape shifts.
inline CallLog StageCalls(TraceStage stage, const Run& run, const ViewSettings& settings = {}, int32_t offset = 0) {
  const int32_t scale = settings.Scale;
  const TraceShifts shifts = RealTapeShifts(settings.RealTape, scale);
  RecordingCanvas canvas;
  const ChartContext ctx{run, canvas, ChartMapping(offset, scale), shifts.Aux, shifts.Step};
  stage(ctx);
  return canvas.Calls();
}

// The calls of the kilometre grid of the view on a fresh recording canvas,
// at the scale that the view holds.
inline CallLog KmGridCalls(const View& view, int32_t offset = 0, bool countUp = true) {
  RecordingCanvas canvas;
  DrawKmGrid(KmGrid(view, view.Scale, {offset, countUp, countUp}), canvas);
  return canvas.Calls();
}

// The calls of a frame stage that takes only the canvas.
inline CallLog FrameCalls(void (*stage)(Canvas&)) {
  RecordingCanvas canvas;
  stage(canvas);
  return canvas.Calls();
}

}  // namespace lenta::test
