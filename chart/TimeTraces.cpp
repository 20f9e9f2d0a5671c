// The 30-minute sawtooth and the hour steps.
#include "chart/ChartStages.h"
#include "chart/TraceWalk.h"

namespace lenta {

namespace {

// Seconds since the last full or half hour. The sum fits 32 bits unsigned.
uint32_t HalfHourSeconds(const TSample& s) {
  return (static_cast<uint32_t>(s.Minutes) * 60u + static_cast<uint32_t>(s.Seconds)) % 1800u;
}

// Round(6r / 60.0), that is r / 10 with halves to even. The quotient is
// exact at the halves (r = 10k + 5) and at least 0.1 away from them
// otherwise, so whole-number arithmetic gives the same result.
int64_t SawtoothLevel(uint32_t r) {
  const uint32_t q = r / 10;
  const uint32_t rem = r % 10;
  return q + ((rem > 5 || (rem == 5 && (q & 1u) != 0)) ? 1 : 0);
}

// Round((hour * 180) / 24.0) = Round(7.5 * hour): exact, with a half at
// every odd hour, which goes to the even neighbour.
int64_t HourLevel(const TSample& s) {
  const uint32_t twice = (static_cast<uint32_t>(s.Minutes) / 60u) * 15u;
  const uint32_t q = twice / 2;
  return q + ((twice & 1u) != 0 && (q & 1u) != 0 ? 1 : 0);
}

constexpr int64_t kHourStepLead = 20;  // pixels left of the sample's column

}  // namespace

// The pen follows every sample, also left of the image; only the drop to
// the baseline at a half hour is tested for visibility. The rule carries
// nothing but the predecessor's column, so with the pen's width known the
// walk may pass over blocks left of the chart.
void DrawSawtooth(const ChartContext& ctx) {
  const int64_t W = ctx.Target.Width();
  const int64_t baseline = int64_t{ctx.Target.Height()} - 340;
  const TraceColumns columns{ctx.Map, 0, 0};
  const TraceWalk walk(ctx, columns);
  DrawTrace(ctx.Target, [&](TraceRun& run) {
    const int64_t x = columns(ctx.First().Distance);
    StartTrace(run, x, baseline - SawtoothLevel(HalfHourSeconds(ctx.First())));
    walk.EverySample(walk.Start(), run, [&](const TraceStep& step, TraceOut& out) {
      const uint32_t r = HalfHourSeconds(step.Sample);
      if (step.X > 0 && step.XPrev < W && r == 0) out.LineTo(step.XPrev, baseline);
      out.LineTo(step.X, baseline - SawtoothLevel(r));
    }, UntouchedLimit(ctx.FoundPenWidth));
  });
}

// Every sample whose segment can show moves the pen to its hour level, and
// the one at second 5 of minute 0 draws there from the last such point.
void DrawHourSteps(const ChartContext& ctx) {
  Canvas& canvas = ctx.Target;
  const int64_t baseline = int64_t{canvas.Height()} - 340;
  canvas.SetPenColor(clGray);
  canvas.SetPenWidth(5);
  const TraceColumns columns{ctx.Map, 0, -kHourStepLead};
  const TraceWalk walk(ctx, columns);
  DrawTrace(canvas, [&](TraceRun& run) {
    const int64_t x = columns(ctx.First().Distance);
    StartTrace(run, x, baseline - HourLevel(ctx.First()));
    walk.VisibleSegments(walk.Start(), run, [&](const TraceStep& step, TraceOut& out) {
      const int64_t y = baseline - HourLevel(step.Sample);
      if (step.Sample.Minutes % 60 == 0 && step.Sample.Seconds == 5) {
        out.LineTo(step.X, y);
      } else {
        out.MoveTo(step.X, y);
      }
    });
  });
}

}  // namespace lenta
