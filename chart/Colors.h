#pragma once
#include <cstdint>

namespace lenta {

// A colour as 0x00RRGGBB; bitmaps store it as 0xFFRRGGBB.
using RgbColor = uint32_t;

constexpr RgbColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

inline constexpr RgbColor clBlack = Rgb(0, 0, 0);
inline constexpr RgbColor clWhite = Rgb(255, 255, 255);
inline constexpr RgbColor clSilver = Rgb(192, 192, 192);
inline constexpr RgbColor clGray = Rgb(128, 128, 128);
inline constexpr RgbColor clRed = Rgb(255, 0, 0);
inline constexpr RgbColor clYellow = Rgb(255, 255, 0);
inline constexpr RgbColor clGreen = Rgb(0, 128, 0);
// The comparison run's speed trace: a colour the chart uses nowhere else.
inline constexpr RgbColor kComparisonColor = Rgb(0, 0, 139);
// The default font colour of a window's text.
inline constexpr RgbColor clWindowText = clBlack;

}  // namespace lenta
