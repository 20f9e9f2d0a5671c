#pragma once
#include <cstdint>

namespace lenta {

// A colour as 0x00RRGGBB; bitmaps store it as 0xFFRRGGBB.
using TColor = uint32_t;

constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

inline constexpr TColor clBlack = Rgb(0, 0, 0);
inline constexpr TColor clWhite = Rgb(255, 255, 255);
inline constexpr TColor clSilver = Rgb(192, 192, 192);
inline constexpr TColor clGray = Rgb(128, 128, 128);
inline constexpr TColor clRed = Rgb(255, 0, 0);
inline constexpr TColor clYellow = Rgb(255, 255, 0);
inline constexpr TColor clGreen = Rgb(0, 128, 0);
// The default font colour of a window's text.
inline constexpr TColor clWindowText = clBlack;

}  // namespace lenta
