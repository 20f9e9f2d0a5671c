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

int32_t ReadScale(std::string_view text) { return LenientInt(text); }

void ReDraw(const Run& run, const View& view, Canvas& canvas, const ViewSettings& settings, int32_t Offset) {
  const int32_t scale = settings.Scale;
  const TraceShifts shifts = RealTapeShifts(settings.RealTape, scale);

  DrawBackground(canvas);
  DrawKmGrid(KmGrid(view, scale, GridViewOf(view, Offset, settings.CountUp)), canvas, settings.ThinKmLabels);
  DrawSpeedGrid(canvas);
  DrawTimeGrid(canvas);

  // The kilometre grid has divided by the scale, so it is not 0 here.
  const ChartContext ctx{run, canvas, ChartMapping(Offset, scale), shifts.Aux, shifts.Step, kSpeedPenWidth};
  DrawSpeedTrace(ctx);
  DrawAuxTrace(ctx);
  DrawSawtooth(ctx);
  DrawHourSteps(ctx);
  DrawStepTrace(ctx);
  DrawIndicationBars(ctx);
}

}  // namespace lenta
