#pragma once
// Splits the call log of one complete redraw into its stages, and builds
// small runs for the chart tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "chart/ReDraw.h"
#include "data/RunState.h"
#include "scale/KmInit.h"
#include "tests/chart/RecordingCanvas.h"

namespace lenta::test {

struct ChartCalls {
  CallLog Background;  // brush, fill, then the kilometre grid's pen and font
  CallLog KmGrid;
  CallLog SpeedGrid;
  CallLog TimeGrid;
  CallLog Speed;  // the traces' pen, then the speed trace
  CallLog Aux;
  CallLog Sawtooth;
  CallLog HourSteps;
  CallLog StepTrace;
  CallLog Bars;
};

// The speed grid and the time grid issue a fixed number of calls.
inline constexpr size_t kSpeedGridCalls = 2 + 16 * 5 + 6;
inline constexpr size_t kTimeGridCalls = 1 + 7 * 4 + 1;

inline ChartCalls SplitChart(const CallLog& calls) {
  ChartCalls out;
  const size_t kmStart = 6;
  if (calls.size() < kmStart) {
    ADD_FAILURE() << "not a complete redraw: " << calls.size() << " calls";
    return out;
  }
  out.Background = Slice(calls, 0, kmStart);
  const size_t speedGrid = Find(calls, PenColor(clRed), kmStart);
  const size_t timeGrid = speedGrid + kSpeedGridCalls;
  const size_t traces = timeGrid + kTimeGridCalls;
  if (traces + 2 > calls.size()) {
    ADD_FAILURE() << "not a complete redraw: " << calls.size() << " calls";
    return out;
  }
  out.KmGrid = Slice(calls, kmStart, speedGrid);
  out.SpeedGrid = Slice(calls, speedGrid, timeGrid);
  out.TimeGrid = Slice(calls, timeGrid, traces);
  // The speed, auxiliary and sawtooth traces each begin with a MoveTo and
  // then only draw lines; the hour steps begin with the grey pen, and the
  // step trace and the bars each with a pen width.
  const size_t aux = FindKind(calls, CallKind::MoveTo, traces + 3);
  const size_t sawtooth = FindKind(calls, CallKind::MoveTo, std::min(aux + 1, calls.size()));
  const size_t hour = Find(calls, PenColor(clGray), sawtooth);
  const size_t step = FindKind(calls, CallKind::PenWidth, std::min(hour + 2, calls.size()));
  const size_t bars = FindKind(calls, CallKind::PenWidth, std::min(step + 1, calls.size()));
  out.Speed = Slice(calls, traces, aux);
  out.Aux = Slice(calls, aux, sawtooth);
  out.Sawtooth = Slice(calls, sawtooth, hour);
  out.HourSteps = Slice(calls, hour, step);
  out.StepTrace = Slice(calls, step, bars);
  out.Bars = Slice(calls, bars, calls.size());
  return out;
}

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

// Redraws onto a fresh recording canvas of 985 x 601 and splits the log.
inline ChartCalls Draw(RunState& state, const TViewControls& view = {}, int32_t offset = 0) {
  RecordingCanvas canvas;
  ReDraw(state, canvas, view, offset);
  return SplitChart(canvas.Calls());
}

}  // namespace lenta::test
