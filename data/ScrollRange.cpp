#include "data/ScrollRange.h"

#include <limits>

#include "data/Arith.h"

namespace lenta {

namespace {
// The share of the image width at which the end of the run stands when the
// chart is scrolled to its largest position.
constexpr Extended kVisibleShare = 0.98L;
}  // namespace

int32_t ScrollRangeMax(float lastDistance, int32_t s, int32_t imageWidth) {
  const int64_t r = Round(Divide(lastDistance, s) - kVisibleShare * imageWidth);
  if (r <= 0) return 1;
  constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r > kLargest ? kLargest : r);
}

}  // namespace lenta
