/*
 * Checks the bitmaps FindGlyph returns, one byte per pixel row with the lowest bit as the sixth
 * column, and that characters outside the font give nullptr.
 */
#include "chart/DigitFont.h"

#include <gtest/gtest.h>

#include <set>

namespace lenta {
namespace {

TEST(DigitFont, DigitsAreDistinctEightRowsTallAndFiveColumnsWide) {
  std::set<GlyphRows> seen;
  for (char32_t c = '0'; c <= '9'; ++c) {
    const GlyphRows* glyph = FindGlyph(c);
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(seen.insert(*glyph).second) << "digit " << static_cast<char>(c) << " repeats another";
    // Both start outside the glyph, so an empty digit fails the row checks below.
    int32_t top = kFontCellHeight;
    int32_t bottom = -1;
    uint8_t columns = 0;
    for (int32_t row = 0; row < kFontCellHeight; ++row) {
      if ((*glyph)[row] == 0) continue;
      top = std::min(top, row);
      bottom = row;
      columns |= (*glyph)[row];
    }
    // Rows 3 to 10 inclusive make the eight rows.
    EXPECT_EQ(top, 3) << static_cast<char>(c);
    EXPECT_EQ(bottom, 10) << static_cast<char>(c);
    // Nothing in the sixth column, the gap to the next character.
    EXPECT_EQ(columns & 0b000001, 0) << static_cast<char>(c);
    // Bits above the six-column cell must stay clear too.
    EXPECT_EQ(columns & ~0b111111, 0) << static_cast<char>(c);
  }
}

TEST(DigitFont, SignsBlankAndUnknownCharacters) {
  for (char32_t c : {U'-', U'.', U':'}) {
    const GlyphRows* glyph = FindGlyph(c);
    ASSERT_NE(glyph, nullptr);
    EXPECT_NE(*glyph, GlyphRows{});
  }
  ASSERT_NE(FindGlyph(U' '), nullptr);
  EXPECT_EQ(*FindGlyph(U' '), GlyphRows{});
  // U+2212, the typographic minus, is not taken for the hyphen.
  for (char32_t c : {U'a', U'?', U'\0', U'\x7F', U'\xE9', U'\x2212'}) EXPECT_EQ(FindGlyph(c), nullptr);
}

}  // namespace
}  // namespace lenta
