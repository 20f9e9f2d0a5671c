#pragma once
// The stores the raster canvas paints with: a run of pixels along a row and
// one down a column.
#include <cstddef>
#include <cstdint>
#include <cwchar>

namespace lenta::raster {

// Paints n pixels from p on; the C library's wide-character fill is the
// fastest 32-bit fill at hand (wchar_t is a 32-bit type here).
inline void FillPixels(uint32_t* p, int64_t n, uint32_t pixel) {
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  if (n <= 8) {
    for (int64_t i = 0; i < n; ++i) p[i] = pixel;
  } else {
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(pixel), static_cast<size_t>(n));
  }
}

// Paints n pixels from p on, `stride` apart.
inline void FillColumn(uint32_t* p, int64_t n, int64_t stride, uint32_t pixel) {
  for (; n >= 4; n -= 4, p += 4 * stride) {
    p[0] = pixel;
    p[stride] = pixel;
    p[2 * stride] = pixel;
    p[3 * stride] = pixel;
  }
  for (; n > 0; --n, p += stride) *p = pixel;
}

}  // namespace lenta::raster
