#pragma once
// The picture that holds a whole run: its width and offset at a scale.
#include <cstdint>
#include <vector>

#include "data/TSample.h"

namespace lenta {

inline constexpr int32_t kWholeMargin = 10;  // pixels left free on each side of the run
inline constexpr int32_t kMaxWholeWidth = 200'000;

struct WholeView {
  int64_t Width = 0;
  int32_t Offset = 0;
};

// The image width and the offset that hold every sample's position with a
// margin on each side, at `scale`. Throws Error when the scale is 0 (the
// division error).
WholeView WholeViewOf(const std::vector<TSample>& samples, int32_t scale);
// The scale of the same sign with the smallest magnitude at which the whole
// run fits kMaxWholeWidth, or 0 when none does.
int32_t SmallestFittingScale(const std::vector<TSample>& samples, int32_t scale);

}  // namespace lenta
