#include "chart/WholeView.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "data/Arith.h"
#include "data/Error.h"

namespace lenta {
namespace {

// Widths beyond this are "too wide" without rounding, which keeps Round
// within its range for any single-precision distance.
constexpr Extended kHugePixels = 1e15L;

struct DistanceRange {
  float Low = 0;   // the origin record's 0 takes part
  float High = 0;
};

DistanceRange RangeOf(const std::vector<TSample>& samples) {
  DistanceRange range;
  for (const TSample& s : samples) {
    if (s.Distance < range.Low) range.Low = s.Distance;
    if (s.Distance > range.High) range.High = s.Distance;
  }
  return range;
}

// The whole view of a distance range; Width is kHugePixels-ish when it is
// far too wide to draw.
WholeView ViewOf(const DistanceRange& range, int32_t scale) {
  Extended a = Divide(range.Low, scale), b = Divide(range.High, scale);
  if (std::fabs(a) > kHugePixels || std::fabs(b) > kHugePixels) return {int64_t{1} << 52, 0};
  int64_t left = Round(a), right = Round(b);
  if (left > right) std::swap(left, right);
  // Columns left .. right hold the run; the margin lies outside them.
  return {right - left + 1 + 2 * kWholeMargin, static_cast<int32_t>(kWholeMargin - left)};
}

}  // namespace

WholeView WholeViewOf(const std::vector<TSample>& samples, int32_t scale) { return ViewOf(RangeOf(samples), scale); }

int32_t SmallestFittingScale(const std::vector<TSample>& samples, int32_t scale) {
  const DistanceRange range = RangeOf(samples);
  // The width shrinks as the magnitude of the scale grows.
  auto fits = [&](int64_t magnitude) { return ViewOf(range, static_cast<int32_t>(magnitude)).Width <= kMaxWholeWidth; };
  int64_t lo = 1, hi = INT32_MAX;
  if (!fits(hi)) return 0;
  while (lo < hi) {
    int64_t mid = lo + (hi - lo) / 2;
    if (fits(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return static_cast<int32_t>(scale < 0 ? -lo : lo);
}

void FitWholeRun(const std::vector<TSample>& samples, RenderSettings& settings, std::string_view scaleOption) {
  const WholeView view = WholeViewOf(samples, settings.Scale);
  if (view.Width > kMaxWholeWidth) {
    const int32_t fitting = SmallestFittingScale(samples, settings.Scale);
    std::string message = "The whole run is more than " + std::to_string(kMaxWholeWidth) +
                          " pixels wide at scale " + std::to_string(settings.Scale);
    message += fitting != 0 ? "; " + std::string(scaleOption) + " " + std::to_string(fitting) + " is the smallest that fits."
                            : "; no scale fits.";
    throw Error(ErrorKind::Limit, message);
  }
  settings.Width = static_cast<int32_t>(view.Width);
  settings.Offset = view.Offset;
}

}  // namespace lenta
