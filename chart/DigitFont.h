#pragma once
// The chart's built-in label font: one-colour glyphs in a cell 13 pixels
// high with a fixed advance of 6 pixels, about the size of an 8-point sans
// serif at 96 dpi. Digits are 8 pixels tall and 5 wide, with their last row
// of ink on row 10 of the cell (the baseline is just below it) and the
// sixth column left blank as the gap to the next character.
#include <array>
#include <cstdint>

namespace lenta {

inline constexpr int32_t kFontCellHeight = 13;
inline constexpr int32_t kFontAdvance = 6;

// One glyph: a bit mask per row of the cell, bit 5 being the leftmost
// column and bit 0 the sixth.
using GlyphRows = std::array<uint8_t, kFontCellHeight>;

// The glyph of a character, or nullptr when the font has none (such a
// character draws nothing but still takes one advance).
const GlyphRows* FindGlyph(char32_t c);

}  // namespace lenta
