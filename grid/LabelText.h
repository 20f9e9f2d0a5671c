#pragma once
// The texts of the chart's grid labels: the numbers of the speed and time
// grids and of the kilometre lines, written without the locale and without
// allocating, as a redraw writes them.
#include <cstddef>
#include <cstdint>

namespace lenta {

// Writes v in decimal into buf (at least kIntTextSize chars) and returns the
// number of characters.
inline constexpr size_t kIntTextSize = 24;
size_t FormatInt(int64_t v, char* buf);
// Writes a single-precision value as a whole number with no decimals
// (halves to even, as fixed notation rounds), into buf of at least
// kFloatTextSize chars; returns the number of characters. A value that
// rounds to zero is written "0", without a sign.
inline constexpr size_t kFloatTextSize = 48;
size_t FormatWhole(float v, char* buf);

}  // namespace lenta
