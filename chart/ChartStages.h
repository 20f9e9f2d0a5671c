#pragma once
// The stages of one chart redraw, in the order ReDraw runs them. Each stage
// reads the run and draws through the canvas; none allocates. Each can be
// called on its own with the context a redraw would give it.
#include <cstddef>
#include <cstdint>

#include "chart/Canvas.h"
#include "chart/ChartMapping.h"
#include "data/Run.h"
#include "grid/KmGrid.h"

namespace lenta {

// The pixels by which real-tape mode moves the auxiliary trace (after the
// rounding of its column) and the step trace (before it).
struct TraceShifts {
  int64_t Aux = 0;
  int64_t Step = 0;
};

// No shift with real-tape mode off; otherwise Round(4000 / scale) and
// -Round(5400 / scale), which fail for a zero scale.
TraceShifts RealTapeShifts(bool realTape, int32_t scale);

// Everything a trace stage needs, worked out once at the start of a redraw.
struct ChartContext {
  const lenta::Run& Run;
  Canvas& Target;
  ChartMapping Map;
  int64_t AuxShift = 0;   // pixels, added to the auxiliary trace's column
  int64_t StepShift = 0;  // pixels, added to the step trace's quotient
  // The pen width that the stages which go on with the pen they find (the
  // auxiliary trace and the sawtooth) find on the canvas; 0 when it is not
  // known, as for a stage called on its own.
  int32_t FoundPenWidth = 0;

  // One past the last sample that may be read: SampleCount, held within
  // the table so that a count beyond it cannot read past its end.
  int32_t Count() const {
    const auto stored = static_cast<int64_t>(Run.Samples.size());
    return static_cast<int32_t>(Run.SampleCount < stored ? Run.SampleCount : stored);
  }
  // The origin record, the predecessor of sample 1.
  const TSample& Origin() const { return Run.Samples.empty() ? kZeroSample : Run.Samples[0]; }
  // Sample 1, whose point starts every trace even when no sample is loaded;
  // a table that never held one reads as all zero, like a fresh table.
  const TSample& First() const { return Run.Samples.size() > 1 ? Run.Samples[1] : kZeroSample; }

  static constexpr TSample kZeroSample{};
};

// The background and the kilometre, speed and time grids. The kilometre
// grid throws the division error of a zero scale before its first line;
// with `thinLabels` it labels only the lines whose kilometre is a multiple
// of the least of 1, 2, 5, 10, 20, 50, ... at which the labels stand clear
// of each other.
void DrawBackground(Canvas& canvas);
void DrawKmGrid(const KmGrid& grid, Canvas& canvas, bool thinLabels = false);
void DrawSpeedGrid(Canvas& canvas);
void DrawTimeGrid(Canvas& canvas);

// The width of the pen that the speed trace sets.
inline constexpr int32_t kSpeedPenWidth = 2;

// The traces. The speed trace sets the pen that the auxiliary trace and
// the sawtooth go on with; the hour steps, the step trace and the bars set
// their own.
void DrawSpeedTrace(const ChartContext& ctx);
void DrawAuxTrace(const ChartContext& ctx);
void DrawSawtooth(const ChartContext& ctx);
void DrawHourSteps(const ChartContext& ctx);
void DrawStepTrace(const ChartContext& ctx);
void DrawIndicationBars(const ChartContext& ctx);

}  // namespace lenta
