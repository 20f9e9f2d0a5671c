/*
 * Picks the neighbouring zoom scale and works out the offset that holds one column's distance in
 * place.
 */
#include "analysis/Zoom.h"

#include <algorithm>

#include "data/Arith.h"

namespace lenta {

std::optional<int32_t> ZoomStep(int32_t scale, bool finer) {
  if (scale <= 0) return std::nullopt;
  if (finer) {
    // The entry before the first one not below scale is strictly finer: 30 finds 50 and gives 25,
    // while 25 finds itself and gives 10.
    const auto below = std::lower_bound(kZoomScales.begin(), kZoomScales.end(), scale);
    if (below == kZoomScales.begin()) return std::nullopt;
    return *(below - 1);
  }
  const auto above = std::upper_bound(kZoomScales.begin(), kZoomScales.end(), scale);
  if (above == kZoomScales.end()) return std::nullopt;
  return *above;
}

int64_t ZoomOffset(int32_t x, int32_t offset, int32_t oldScale, int32_t newScale) {
  const int64_t d = (int64_t{x} - offset) * oldScale;
  return x - Round(Divide(static_cast<Extended>(d), newScale));
}

}  // namespace lenta
