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

void ReDraw(RunState& state, Canvas& canvas, const TViewControls& view, int32_t Offset) {
  state.Scale = LenientInt(view.Edit1Text);
  int64_t auxShift = 0;
  int64_t stepShift = 0;
  if (view.CheckBox1Checked) {
    auxShift = Round(Divide(kAuxShiftMetres, state.Scale));
    stepShift = -Round(Divide(kStepShiftMetres, state.Scale));
  }

  DrawBackground(canvas);
  DrawKmGrid(state, canvas, Offset, view.RadioButton1Checked);
  DrawSpeedGrid(canvas);
  DrawTimeGrid(canvas);

  // The kilometre grid has divided by the scale, so it is not 0 here.
  const ChartContext ctx{state, canvas, ChartMapping(Offset, state.Scale), auxShift, stepShift};
  DrawSpeedTraces(ctx);
  DrawTimeTraces(ctx);
  DrawStepTrace(ctx);
  DrawIndicationBars(ctx);
}

}  // namespace lenta
