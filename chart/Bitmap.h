#pragma once
#include <cstdint>
#include <vector>

namespace lenta {

// A 32-bit bitmap, rows top to bottom, pixels 0xFFRRGGBB (the layout of
// QImage::Format_RGB32 and of little-endian BGRA).
struct Bitmap {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;

  Bitmap() = default;
  Bitmap(int32_t width, int32_t height, uint32_t fill = 0xFFFFFFFFu)
      : Width(width), Height(height), Pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

  uint32_t At(int32_t x, int32_t y) const { return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)]; }
  uint32_t& At(int32_t x, int32_t y) { return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)]; }
};

}  // namespace lenta
