#pragma once
// What the tests of the vector canvas and its sinks share: the device pixels
// of a printed chart pixel, and how many pixels two images differ in.
#include <cstddef>
#include <cstdint>

#include "chart/Bitmap.h"

namespace lenta {

// A chart pixel of a page at 1 mm per km (scale 250) on A4 at 600 dpi, in
// device pixels across and down.
inline constexpr double kPageColumnPx = 0.25 / 25.4 * 600;
inline constexpr double kPageRowPx = 183.0 / 601 / 25.4 * 600;

// The pixels in which two images of one size differ.
inline int64_t DifferingPixels(const Bitmap& a, const Bitmap& b) {
  int64_t differing = 0;
  for (size_t i = 0; i < a.Pixels.size(); ++i) differing += a.Pixels[i] != b.Pixels[i];
  return differing;
}

}  // namespace lenta
