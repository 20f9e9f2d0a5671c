// The 30-minute sawtooth and the hour steps.
#include <algorithm>

#include "chart/ChartStages.h"
#include "chart/RasterCanvas.h"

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

template <typename CanvasT>
void DrawTimeTraces(const ChartContext<CanvasT>& ctx) {
  CanvasT& canvas = ctx.Target;
  const int64_t W = canvas.Width();
  const int64_t H = canvas.Height();
  const int64_t baseline = H - 340;
  const TSample* samples = ctx.State.Samples.data();
  const int32_t count = ctx.Count();

  // The sawtooth follows every sample with the pen, also left of the image;
  // only the drop to the baseline at a half hour is tested for visibility.
  TracePen<CanvasT> pen(canvas);
  pen.MoveTo(Wrap32(ctx.Map.X(ctx.First().Distance)), Wrap32(baseline - SawtoothLevel(HalfHourSeconds(ctx.First()))));
  int64_t xPrev = ctx.Map.X(ctx.Origin().Distance);
  for (int32_t i = 1; i < count; ++i) {
    const TSample& s = samples[i];
    const int64_t x = ctx.Map.X(s.Distance);
    if (x >= W) break;
    const uint32_t r = HalfHourSeconds(s);
    if (x > 0 && xPrev < W && r == 0) pen.LineTo(Wrap32(xPrev), Wrap32(baseline));
    pen.LineTo(Wrap32(x), Wrap32(baseline - SawtoothLevel(r)));
    xPrev = x;
  }

  // Hour steps: every visible sample moves the pen to its hour level, and
  // the one at second 5 of minute 0 draws there from the last such point.
  canvas.SetPenColor(clGray);
  canvas.SetPenWidth(5);
  canvas.MoveTo(Wrap32(WrapAdd(ctx.Map.X(ctx.First().Distance), -kHourStepLead)),
                Wrap32(baseline - HourLevel(ctx.First())));
  xPrev = WrapAdd(ctx.Map.X(ctx.Origin().Distance), -kHourStepLead);
  // As in the speed trace, samples left of the chart are passed over.
  const int64_t leftLimit = std::min<int64_t>(0, W - 1);
  const LeftSkip skip(ctx.Map, -kHourStepLead, leftLimit);
  for (int32_t i = 1; i < count; ++i) {
    const TSample& s = samples[i];
    if (skip.Skips(s.Distance)) {
      xPrev = leftLimit;
      continue;
    }
    const int64_t x = WrapAdd(ctx.Map.X(s.Distance), -kHourStepLead);
    if (x >= W) break;
    if (x > 0 && xPrev < W) {
      const int32_t y = Wrap32(baseline - HourLevel(s));
      if (s.Minutes % 60 == 0 && s.Seconds == 5) {
        canvas.LineTo(Wrap32(x), y);
      } else {
        canvas.MoveTo(Wrap32(x), y);
      }
    }
    xPrev = x;
  }
}

// The canvases the stages are compiled for.
template void DrawTimeTraces(const ChartContext<Canvas>& ctx);
template void DrawTimeTraces(const ChartContext<RasterCanvas>& ctx);

}  // namespace lenta
