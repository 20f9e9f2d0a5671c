#pragma once
// An independent statement of the raster canvas's line rules, for tests:
// step k lies at the nearest minor position to k * b / a, a tie going toward
// the end; each step's minor position is worked out on its own, and only the
// steps whose major coordinate can reach the bitmap are visited, so lines
// with ends far outside cost no more than short ones.
#include <cstdint>
#include <cstdlib>

#include "chart/Bitmap.h"

namespace lenta {

inline void ReferenceLine(Bitmap& bitmap, uint32_t ink, int32_t width, int64_t x0, int64_t y0, int64_t x1,
                          int64_t y1) {
  const int64_t dx = x1 - x0;
  const int64_t dy = y1 - y0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t a = std::llabs(xMajor ? dx : dy);
  const int64_t b = std::llabs(xMajor ? dy : dx);
  const int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t lo = width > 1 ? -(width / 2) : 0;
  const int64_t hi = width > 1 ? width - 1 + lo : 0;
  const int64_t last = width > 1 ? a : a - 1;
  const int64_t majorSize = xMajor ? bitmap.Width : bitmap.Height;
  for (int64_t c = -hi; c <= majorSize - 1 - lo; ++c) {
    const int64_t k = (c - (xMajor ? x0 : y0)) * majorSign;
    if (k < 0 || k > last) continue;
    int64_t m = 0;
    if (a > 0) {
      const __int128 n = static_cast<__int128>(k) * b;
      m = static_cast<int64_t>(n / a) + (2 * static_cast<int64_t>(n % a) >= a ? 1 : 0);
    }
    const int64_t minor = (xMajor ? y0 : x0) + minorSign * m;
    const int64_t cx = xMajor ? c : minor;
    const int64_t cy = xMajor ? minor : c;
    for (int64_t j = lo; j <= hi; ++j) {
      for (int64_t i = lo; i <= hi; ++i) {
        const int64_t u = 2 * i - lo - hi;
        const int64_t v = 2 * j - lo - hi;
        if (width > 1 && u * u + v * v > int64_t{width} * width) continue;
        const int64_t px = cx + i;
        const int64_t py = cy + j;
        if (px >= 0 && px < bitmap.Width && py >= 0 && py < bitmap.Height) {
          bitmap.At(static_cast<int32_t>(px), static_cast<int32_t>(py)) = ink;
        }
      }
    }
  }
}

}  // namespace lenta
