#pragma once
// The stages of one chart redraw, in the order ReDraw runs them. Each stage
// reads the run and draws through the canvas; none allocates. The stages
// are compiled for any Canvas and once more for the RasterCanvas, whose
// calls are then inline; both issue the same calls.
#include <cstddef>
#include <cstdint>

#include "chart/Canvas.h"
#include "chart/ChartMapping.h"
#include "data/RunState.h"

namespace lenta {

class RasterCanvas;

// Everything a stage needs, worked out once at the start of a redraw.
template <typename CanvasT>
struct ChartContext {
  const RunState& State;
  CanvasT& Target;
  ChartMapping Map;
  int64_t AuxShift = 0;   // pixels, added to the auxiliary trace's column
  int64_t StepShift = 0;  // pixels, added to the step trace's quotient

  // One past the last sample that may be read: SampleCount, held within
  // the table so that a count beyond it cannot read past its end.
  int32_t Count() const {
    const auto stored = static_cast<int64_t>(State.Samples.size());
    return static_cast<int32_t>(State.SampleCount < stored ? State.SampleCount : stored);
  }
  // The origin record, the predecessor of sample 1.
  const TSample& Origin() const { return State.Samples.empty() ? kZeroSample : State.Samples[0]; }
  // Sample 1, whose point starts every trace even when no sample is loaded;
  // a table that never held one reads as all zero, like a fresh table.
  const TSample& First() const { return State.Samples.size() > 1 ? State.Samples[1] : kZeroSample; }

  static constexpr TSample kZeroSample{};
};

// The background and the kilometre, speed and time grids. Throws the
// division error of a zero scale before the first kilometre line.
template <typename CanvasT>
void DrawBackground(CanvasT& canvas);
template <typename CanvasT>
void DrawKmGrid(const RunState& state, CanvasT& canvas, int32_t offset, bool countUp);
template <typename CanvasT>
void DrawSpeedGrid(CanvasT& canvas);
template <typename CanvasT>
void DrawTimeGrid(CanvasT& canvas);

template <typename CanvasT>
void DrawSpeedTraces(const ChartContext<CanvasT>& ctx);
template <typename CanvasT>
void DrawTimeTraces(const ChartContext<CanvasT>& ctx);
template <typename CanvasT>
void DrawStepTrace(const ChartContext<CanvasT>& ctx);
template <typename CanvasT>
void DrawIndicationBars(const ChartContext<CanvasT>& ctx);

// Writes v in decimal into buf (at least kIntTextSize chars) and returns the
// number of characters.
inline constexpr size_t kIntTextSize = 24;
size_t FormatInt(int64_t v, char* buf);
// Writes a single-precision value as a whole number with no decimals
// (halves to even, as fixed notation rounds), into buf of at least
// kFloatTextSize chars; returns the number of characters. A value that
// rounds to zero is written "0", without a sign.
inline constexpr size_t kFloatTextSize = 48;
size_t FormatWhole(float v, char* buf);

}  // namespace lenta
