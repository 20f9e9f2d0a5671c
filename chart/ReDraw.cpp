#include "chart/ReDraw.h"

#include "chart/ChartStages.h"
#include "data/Arith.h"
#include "data/NumberReading.h"

namespace lenta {

namespace {
// Metres of track by which real-tape mode moves the auxiliary trace to the
// right and the step trace to the left.
constexpr Extended kAuxShiftMetres = 4000;
constexpr Extended kStepShiftMetres = 5400;
}  // namespace

TraceShifts RealTapeShifts(bool realTape, int32_t scale) {
  if (!realTape) return {};
  return {Round(Divide(kAuxShiftMetres, scale)), -Round(Divide(kStepShiftMetres, scale))};
}

void ReDraw(RunState& state, Canvas& canvas, const ViewSettings& view, int32_t Offset) {
  state.Scale = LenientInt(view.ScaleText);
  const TraceShifts shifts = RealTapeShifts(view.RealTape, state.Scale);

  DrawBackground(canvas);
  DrawKmGrid(state, canvas, Offset, view.CountUp);
  DrawSpeedGrid(canvas);
  DrawTimeGrid(canvas);

  // The kilometre grid has divided by the scale, so it is not 0 here.
  const ChartContext ctx{state, canvas, ChartMapping(Offset, state.Scale), shifts.Aux, shifts.Step, kSpeedPenWidth};
  DrawSpeedTrace(ctx);
  DrawAuxTrace(ctx);
  DrawSawtooth(ctx);
  DrawHourSteps(ctx);
  DrawStepTrace(ctx);
  DrawIndicationBars(ctx);
}

}  // namespace lenta
