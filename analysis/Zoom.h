#pragma once
// Zooming the chart: the steps of the scale and the offset that keeps one
// column's place of the run where it was.
#include <array>
#include <cstdint>
#include <optional>

namespace lenta {

// The scales the zoom steps through, metres per pixel, finest first.
inline constexpr std::array<int32_t, 10> kZoomScales = {1, 2, 5, 10, 25, 50, 100, 200, 500, 1000};

// The next step from `scale` towards finer (smaller) or coarser scales;
// from a value between steps, the next one in that direction. None beyond
// the ends and for a scale that is not positive.
std::optional<int32_t> ZoomStep(int32_t scale, bool finer);

// The offset at which column x shows at newScale the distance it showed at
// oldScale: with d = (x - offset) * oldScale, x - Round(d / newScale).
// newScale must not be 0.
int64_t ZoomOffset(int32_t x, int32_t offset, int32_t oldScale, int32_t newScale);

}  // namespace lenta
