// The speed trace and the auxiliary trace.
#include <algorithm>

#include "chart/ChartStages.h"
#include "chart/RasterCanvas.h"

namespace lenta {

namespace {

// Pixels per unit of the auxiliary value: the value is multiplied by
// 1 / 0.35715, so that 14.286 units make one 40-pixel label step.
constexpr Extended kAuxFactor = 2.7999440011199776006L;
constexpr double kAuxFactorDouble = static_cast<double>(kAuxFactor);

struct SpeedRow {
  int64_t operator()(int64_t H, const TSample& s) const { return WrapSub(H - 10, RoundProduct(2.0L, 2.0, s.Speed)); }
};
struct AuxRow {
  int64_t operator()(int64_t H, const TSample& s) const {
    return WrapSub(H - 110, RoundProduct(kAuxFactor, kAuxFactorDouble, s.AuxValue));
  }
};

// Joins each sample to the last point drawn, from sample 1 up to the last
// sample left of the right edge. A sample draws only when it lies right of
// column 0 and its predecessor left of column W; a skipped sample leaves the
// pen where it was.
template <typename CanvasT, typename Row>
void DrawTrace(const ChartContext<CanvasT>& ctx, int64_t shift, Row row) {
  CanvasT& canvas = ctx.Target;
  const int64_t W = canvas.Width();
  const int64_t H = canvas.Height();
  const TSample* samples = ctx.State.Samples.data();
  const int32_t count = ctx.Count();

  const int64_t xFirst = WrapAdd(ctx.Map.X(ctx.First().Distance), shift);
  const int64_t yFirst = row(H, ctx.First());
  TracePen<CanvasT> pen(canvas);
  pen.MoveTo(Wrap32(xFirst), Wrap32(yFirst));
  int64_t xPrev = WrapAdd(ctx.Map.X(ctx.Origin().Distance), shift);
  // A sample at or left of column min(0, W - 1) neither draws nor stops the
  // trace, and as the predecessor of the next sample it lies left of W.
  const int64_t leftLimit = std::min<int64_t>(0, W - 1);
  const LeftSkip skip(ctx.Map, shift, leftLimit);
  for (int32_t i = 1; i < count; ++i) {
    const TSample& s = samples[i];
    if (skip.Skips(s.Distance)) {
      xPrev = leftLimit;
      continue;
    }
    const int64_t x = WrapAdd(ctx.Map.X(s.Distance), shift);
    if (x >= W) break;
    if (x > 0 && xPrev < W) pen.LineTo(Wrap32(x), Wrap32(row(H, s)));
    xPrev = x;
  }
}

}  // namespace

template <typename CanvasT>
void DrawSpeedTraces(const ChartContext<CanvasT>& ctx) {
  ctx.Target.SetPenWidth(2);
  ctx.Target.SetPenColor(clBlack);
  DrawTrace(ctx, 0, SpeedRow{});
  DrawTrace(ctx, ctx.AuxShift, AuxRow{});
}

// The canvases the stages are compiled for.
template void DrawSpeedTraces(const ChartContext<Canvas>& ctx);
template void DrawSpeedTraces(const ChartContext<RasterCanvas>& ctx);

}  // namespace lenta
