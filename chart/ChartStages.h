#pragma once
// The stages of one chart redraw, in the order ReDraw runs them. Each stage
// reads the run and draws through the canvas; none allocates. The stages
// are compiled for any Canvas and once more for the RasterCanvas, whose
// calls are then inline; both issue the same calls.
#include <cstddef>
#include <cstdint>
#include <type_traits>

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

// The lines of one trace, drawn from point to point with one pen. On the
// raster canvas a line to the point where the last one ended is left out:
// it would paint nothing (pen width 1) or the brush that the last line
// already painted there in the same colour, and it leaves the pen where it
// is. Any other canvas gets every call.
template <typename CanvasT>
class TracePen {
 public:
  explicit TracePen(CanvasT& canvas) : canvas_(canvas) {}
  [[gnu::always_inline]] void MoveTo(int32_t x, int32_t y) {
    joined_ = false;
    canvas_.MoveTo(x, y);
  }
  [[gnu::always_inline]] void LineTo(int32_t x, int32_t y) {
    if constexpr (std::is_same_v<CanvasT, RasterCanvas>) {
      if (joined_ && x == x_ && y == y_) return;
      joined_ = true;
      x_ = x;
      y_ = y;
    }
    canvas_.LineTo(x, y);
  }

 private:
  CanvasT& canvas_;
  bool joined_ = false;  // the pen is where the last line ended
  int32_t x_ = 0;
  int32_t y_ = 0;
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
