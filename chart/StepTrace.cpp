// The step trace and the indication bars.
#include "chart/ChartStages.h"
#include "chart/RasterCanvas.h"

namespace lenta {

namespace {

// The level of step value v, 10 pixels per unit above H - 555, and the end
// of the edge drawn where the value changes to v, 11 pixels per unit.
int64_t StepLevel(int64_t H, uint16_t v) { return H - 555 - 10 * static_cast<int64_t>(v); }
int64_t StepEdgeEnd(int64_t H, uint16_t v) { return H - 555 - 11 * static_cast<int64_t>(v); }

struct BarStyle {
  TColor Color;
  int Row;  // 1 to 4, counted upward
};

// The row and colour of each indication code up to kLastBarCode; larger
// codes keep the bar of the code before them.
constexpr int kLastBarCode = 7;
constexpr BarStyle kBarStyles[kLastBarCode + 1] = {
    {clWhite, 1}, {clRed, 2}, {clWhite, 1}, {clYellow, 3}, {clYellow, 3}, {clYellow, 3}, {clGreen, 4}, {clGreen, 4},
};

}  // namespace

template <typename CanvasT>
void DrawStepTrace(const ChartContext<CanvasT>& ctx) {
  CanvasT& canvas = ctx.Target;
  const int64_t W = canvas.Width();
  const int64_t H = canvas.Height();
  const TSample* samples = ctx.State.Samples.data();
  const int32_t count = ctx.Count();

  canvas.SetPenWidth(2);
  canvas.SetPenColor(clBlack);
  // The pen starts at the origin record's column, at sample 1's level, and
  // follows every sample from there; the canvas clips.
  const TSample& origin = ctx.Origin();
  int64_t xPrev = ctx.Map.XShifted(origin.Distance, ctx.StepShift);
  canvas.MoveTo(Wrap32(xPrev), Wrap32(StepLevel(H, ctx.First().StepValue)));
  uint16_t vPrev = origin.StepValue;
  for (int32_t i = 1; i < count; ++i) {
    const TSample& s = samples[i];
    const int64_t x = ctx.Map.XShifted(s.Distance, ctx.StepShift);
    if (x >= W) break;
    if (s.StepValue != vPrev) canvas.LineTo(Wrap32(xPrev), Wrap32(StepEdgeEnd(H, s.StepValue)));
    canvas.LineTo(Wrap32(x), Wrap32(StepLevel(H, s.StepValue)));
    xPrev = x;
    vPrev = s.StepValue;
  }
}

template <typename CanvasT>
void DrawIndicationBars(const ChartContext<CanvasT>& ctx) {
  CanvasT& canvas = ctx.Target;
  const int64_t W = canvas.Width();
  const int64_t H = canvas.Height();
  const TSample* samples = ctx.State.Samples.data();
  const int32_t count = ctx.Count();

  canvas.SetPenWidth(2);
  canvas.SetPenColor(clWhite);
  int row = 0;  // none until the first code with a bar
  int64_t xPrev = ctx.Map.X(ctx.Origin().Distance);
  for (int32_t i = 1; i < count; ++i) {
    const TSample& s = samples[i];
    const int64_t x = ctx.Map.X(s.Distance);
    if (x >= W) break;
    if (s.IndicationCode <= kLastBarCode) {
      const BarStyle& style = kBarStyles[s.IndicationCode];
      canvas.SetPenColor(style.Color);
      row = style.Row;
    }
    if (row != 0) {
      // Three lines of the 2-pixel pen, 2 pixels apart, make a 6-pixel band.
      for (int j = 0; j < 3; ++j) {
        const int32_t y = Wrap32(H - 520 - 6 * row - 2 * j);
        canvas.MoveTo(Wrap32(xPrev), y);
        canvas.LineTo(Wrap32(x), y);
      }
    }
    xPrev = x;
  }
}

// The canvases the stages are compiled for.
template void DrawStepTrace(const ChartContext<Canvas>& ctx);
template void DrawIndicationBars(const ChartContext<Canvas>& ctx);
template void DrawStepTrace(const ChartContext<RasterCanvas>& ctx);
template void DrawIndicationBars(const ChartContext<RasterCanvas>& ctx);

}  // namespace lenta
