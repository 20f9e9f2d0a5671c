#pragma once
// The picture that holds a whole run: its width and offset at a scale.
#include <cstdint>
#include <string_view>
#include <vector>

#include "chart/RenderSettings.h"
#include "data/TSample.h"

namespace lenta {

inline constexpr int32_t kWholeMargin = 10;  // pixels left free on each side of the run
inline constexpr int32_t kMaxWholeWidth = 200'000;
// The largest picture a render may draw.
inline constexpr int64_t kMaxPixels = int64_t{kMaxWholeWidth} * 1024;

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

// Fits the width and offset of `settings` to the whole run. A run too wide
// for any picture throws Error naming the smallest scale that fits, with
// the scale's option spelt as `scaleOption`.
void FitWholeRun(const std::vector<TSample>& samples, RenderSettings& settings, std::string_view scaleOption);

}  // namespace lenta
