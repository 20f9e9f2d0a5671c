// The speed trace and the auxiliary trace.
#include "chart/ChartStages.h"
#include "chart/ComparisonTrace.h"
#include "chart/TraceWalk.h"

namespace lenta {

namespace {

// Pixels per unit of the auxiliary value: the value is multiplied by
// 1 / 0.35715, so that 14.286 units make one 40-pixel label step.
constexpr Extended kAuxFactor = 2.7999440011199776006L;
constexpr double kAuxFactorDouble = static_cast<double>(kAuxFactor);

// The rows of the two traces, as types of their own so that each trace's
// loop has its row inline.
struct SpeedRow {
  int64_t operator()(int64_t H, const TSample& s) const { return WrapSub(H - 10, RoundProduct(2.0L, 2.0, s.Speed)); }
};
struct AuxRow {
  int64_t operator()(int64_t H, const TSample& s) const {
    return WrapSub(H - 110, RoundProduct(kAuxFactor, kAuxFactorDouble, s.AuxValue));
  }
};

// Starts at sample 1's point and joins each later sample whose segment can
// show to the last point drawn; a sample passed over leaves the pen where
// it was.
template <typename Row>
void DrawJoinedTrace(const ChartContext& ctx, int64_t shift, Row row) {
  const int64_t H = ctx.Target.Height();
  const TraceColumns columns{ctx.Map, 0, shift};
  const TraceWalk walk(ctx, columns);
  DrawTrace(ctx.Target, [&](TraceRun& run) {
    const int64_t x = columns(ctx.First().Distance);
    StartTrace(run, x, row(H, ctx.First()));
    walk.VisibleSegments(walk.Start(), run,
                         [&](const TraceStep& step, TraceOut& out) { out.LineTo(step.X, row(H, step.Sample)); });
  });
}

}  // namespace

void DrawSpeedTrace(const ChartContext& ctx) {
  ctx.Target.SetPenWidth(kSpeedPenWidth);
  ctx.Target.SetPenColor(clBlack);
  DrawJoinedTrace(ctx, 0, SpeedRow{});
}

void DrawAuxTrace(const ChartContext& ctx) { DrawJoinedTrace(ctx, ctx.AuxShift, AuxRow{}); }

void DrawComparisonTrace(const Run& aligned, Canvas& canvas, int32_t scale, int32_t Offset) {
  // A chart of scale 0 has failed before anything is laid over it.
  if (scale == 0) return;
  const ChartContext ctx{aligned, canvas, ChartMapping(Offset, scale)};
  canvas.SetPenWidth(kSpeedPenWidth);
  canvas.SetPenColor(kComparisonColor);
  DrawJoinedTrace(ctx, 0, SpeedRow{});
}

}  // namespace lenta
