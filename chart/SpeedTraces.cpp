// The speed trace and the auxiliary trace.
#include "chart/ChartStages.h"

namespace lenta {

namespace {

// Pixels per unit of the auxiliary value: the value is multiplied by
// 1 / 0.35715, so that 14.286 units make one 40-pixel label step.
constexpr Extended kAuxFactor = 2.7999440011199776006L;

int64_t SpeedRow(int64_t H, const TSample& s) { return H - 10 - ChartRound(2.0L * s.Speed); }
int64_t AuxRow(int64_t H, const TSample& s) { return H - 110 - ChartRound(kAuxFactor * s.AuxValue); }

// Joins each sample to the last point drawn, from sample 1 up to the last
// sample left of the right edge. A sample draws only when it lies right of
// column 0 and its predecessor left of column W; a skipped sample leaves the
// pen where it was.
template <typename Row>
void DrawTrace(const ChartContext& ctx, int64_t shift, Row row) {
  Canvas& canvas = ctx.Target;
  const int64_t W = canvas.Width();
  const int64_t H = canvas.Height();
  const TSample* samples = ctx.State.Samples.data();
  const int32_t count = ctx.Count();

  canvas.MoveTo(Wrap32(WrapAdd(ctx.Map.X(ctx.First().Distance), shift)), Wrap32(row(H, ctx.First())));
  int64_t xPrev = WrapAdd(ctx.Map.X(ctx.Origin().Distance), shift);
  for (int32_t i = 1; i < count; ++i) {
    const TSample& s = samples[i];
    const int64_t x = WrapAdd(ctx.Map.X(s.Distance), shift);
    if (x >= W) break;
    if (x > 0 && xPrev < W) canvas.LineTo(Wrap32(x), Wrap32(row(H, s)));
    xPrev = x;
  }
}

}  // namespace

void DrawSpeedTraces(const ChartContext& ctx) {
  ctx.Target.SetPenWidth(2);
  ctx.Target.SetPenColor(clBlack);
  DrawTrace(ctx, 0, SpeedRow);
  DrawTrace(ctx, ctx.AuxShift, AuxRow);
}

}  // namespace lenta
