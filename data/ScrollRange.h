#pragma once
#include <cstdint>

namespace lenta {

// The scroll bar's maximum for a run of lastDistance metres at scale s
// metres per pixel on an image imageWidth pixels wide:
// r = Round(L / s - 0.98 * W) in extended precision; r when r > 0, else 1.
// s = 0 fails as the division does; a result beyond the 32-bit range of the
// scroll bar is held at its largest value.
int32_t ScrollRangeMax(float lastDistance, int32_t s, int32_t imageWidth);

}  // namespace lenta
