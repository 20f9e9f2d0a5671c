/*
 * Turns glyphs drawn as text art into row bit masks at compile time and looks them up by character
 * code. Ink packs each drawing into a GlyphRows, kGlyphs pairs the results with their characters,
 * and kGlyphIndex inverts that table so that FindGlyph needs no search. Everything is constant
 * data, so lookups need no set-up call and share no mutable state.
 */
#include "chart/DigitFont.h"

#include <string_view>

namespace lenta {
namespace {

constexpr int32_t kInkTop = 3;     // first row of a digit's ink
constexpr int32_t kInkHeight = 8;  // rows 3 to 10

// Turns eight rows of art ('#' is ink, columns 0 to 4) into the glyph's
// row masks, placed at rows 3 to 10 of the cell.
constexpr GlyphRows Ink(const std::array<std::string_view, kInkHeight>& art) {
  // Starts all zero, so the rows above and below the ink stay blank.
  GlyphRows glyph{};
  for (int32_t row = 0; row < kInkHeight; ++row) {
    uint8_t mask = 0;
    for (size_t col = 0; col < art[row].size(); ++col) {
      // Column 0 lands on bit 5, the leftmost pixel of the cell. For example, " ### " sets 0x10,
      // 0x08 and 0x04, giving 0x1C, and "#   #" gives 0x22. Five-character rows never reach bit 0,
      // which keeps the gap column empty.
      if (art[row][col] == '#') mask |= static_cast<uint8_t>(0x20u >> col);
    }
    glyph[kInkTop + row] = mask;
  }
  return glyph;
}

// Char must be a 7-bit code, because it is used directly as a subscript into the 128-entry index.
struct GlyphEntry {
  char Char;
  GlyphRows Glyph;
};

// The order is free, since the index is built from this table; if a character appeared twice, the
// later entry would win.
constexpr GlyphEntry kGlyphs[] = {
    {'0', Ink({
               " ### ",
               "#   #",
               "#   #",
               "#   #",
               "#   #",
               "#   #",
               "#   #",
               " ### "})},
    {'1', Ink({
               "  #  ",
               " ##  ",
               "# #  ",
               "  #  ",
               "  #  ",
               "  #  ",
               "  #  ",
               "  #  "})},
    {'2', Ink({
               " ### ",
               "#   #",
               "    #",
               "   # ",
               "  #  ",
               " #   ",
               "#    ",
               "#####"})},
    {'3', Ink({
               " ### ",
               "#   #",
               "    #",
               "  ## ",
               "    #",
               "    #",
               "#   #",
               " ### "})},
    {'4', Ink({
               "   # ",
               "  ## ",
               " # # ",
               "#  # ",
               "#####",
               "   # ",
               "   # ",
               "   # "})},
    {'5', Ink({
               "#####",
               "#    ",
               "#    ",
               "#### ",
               "    #",
               "    #",
               "#   #",
               " ### "})},
    {'6', Ink({
               " ### ",
               "#   #",
               "#    ",
               "#### ",
               "#   #",
               "#   #",
               "#   #",
               " ### "})},
    {'7', Ink({
               "#####",
               "    #",
               "   # ",
               "   # ",
               "  #  ",
               "  #  ",
               " #   ",
               " #   "})},
    {'8', Ink({
               " ### ",
               "#   #",
               "#   #",
               " ### ",
               "#   #",
               "#   #",
               "#   #",
               " ### "})},
    {'9', Ink({
               " ### ",
               "#   #",
               "#   #",
               "#   #",
               " ####",
               "    #",
               "#   #",
               " ### "})},
    {'-', Ink({
               "     ",
               "     ",
               "     ",
               "     ",
               "#### ",
               "     ",
               "     ",
               "     "})},
    {'.', Ink({
               "     ",
               "     ",
               "     ",
               "     ",
               "     ",
               "     ",
               "     ",
               " #   "})},
    {':', Ink({
               "     ",
               "     ",
               " #   ",
               "     ",
               "     ",
               "     ",
               "     ",
               " #   "})},
    {' ', GlyphRows{}},
};

// Index into kGlyphs for each 7-bit character, -1 where there is none.
constexpr std::array<int8_t, 128> kGlyphIndex = [] {
  std::array<int8_t, 128> index{};
  // Zero is a valid position, that of '0', so absence needs a negative mark.
  index.fill(-1);
  for (size_t i = 0; i < std::size(kGlyphs); ++i) index[static_cast<unsigned char>(kGlyphs[i].Char)] = static_cast<int8_t>(i);
  return index;
}();

}  // namespace

// The size test must come first, as it keeps codes of 128 and above from reading past the index.
// ':' is code 58, whose index entry is 12, the thirteenth glyph. A space yields a blank glyph, not
// nullptr. The pointer refers to static data, so callers may keep it and must not free it.
const GlyphRows* FindGlyph(char32_t c) {
  if (c >= kGlyphIndex.size() || kGlyphIndex[c] < 0) return nullptr;
  return &kGlyphs[kGlyphIndex[c]].Glyph;
}

}  // namespace lenta
