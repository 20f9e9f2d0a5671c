#include "chart/ReDraw.h"

#include <typeinfo>

#include "chart/ChartStages.h"
#include "chart/RasterCanvas.h"
#include "data/Arith.h"
#include "data/NumberReading.h"

namespace lenta {

namespace {
// Metres of track by which real-tape mode moves the auxiliary trace to the
// right and the step trace to the left.
constexpr Extended kAuxShiftMetres = 4000;
constexpr Extended kStepShiftMetres = 5400;

// The kilometre grid's columns, gathered on the raster canvas and painted
// along the rows.
void DrawKmGridOn(const RunState& state, Canvas& canvas, int32_t offset, bool countUp) {
  DrawKmGrid(state, canvas, offset, countUp);
}
void DrawKmGridOn(const RunState& state, RasterCanvas& canvas, int32_t offset, bool countUp) {
  const RasterCanvas::ColumnBatch batch(canvas);
  DrawKmGrid(state, canvas, offset, countUp);
}

template <typename CanvasT>
void DrawChart(RunState& state, CanvasT& canvas, const TViewControls& view, int32_t Offset) {
  state.Scale = LenientInt(view.Edit1Text);
  int64_t auxShift = 0;
  int64_t stepShift = 0;
  if (view.CheckBox1Checked) {
    auxShift = Round(Divide(kAuxShiftMetres, state.Scale));
    stepShift = -Round(Divide(kStepShiftMetres, state.Scale));
  }

  DrawBackground(canvas);
  DrawKmGridOn(state, canvas, Offset, view.RadioButton1Checked);
  DrawSpeedGrid(canvas);
  DrawTimeGrid(canvas);

  // The kilometre grid has divided by the scale, so it is not 0 here.
  const ChartContext<CanvasT> ctx{state, canvas, ChartMapping(Offset, state.Scale), auxShift, stepShift};
  DrawSpeedTraces(ctx);
  DrawTimeTraces(ctx);
  DrawStepTrace(ctx);
  DrawIndicationBars(ctx);
}

}  // namespace

void ReDraw(RunState& state, Canvas& canvas, const TViewControls& view, int32_t Offset) {
  // The raster canvas, the window's, takes the build of the stages that
  // has its calls inline.
  if (typeid(canvas) == typeid(RasterCanvas)) {
    DrawChart(state, static_cast<RasterCanvas&>(canvas), view, Offset);
  } else {
    DrawChart(state, canvas, view, Offset);
  }
}

}  // namespace lenta
