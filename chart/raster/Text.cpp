// Text: the label font's glyphs in their cells.
#include <algorithm>
#include <bit>

#include "chart/DigitFont.h"
#include "chart/RasterCanvas.h"

namespace lenta {

void RasterCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  const uint32_t ink = Opaque(fontColor_);
  const uint32_t paper = Opaque(brushColor_);
  const bool solid = brushStyle_ == BrushMode::bsSolid;
  // Each byte that is not a UTF-8 continuation byte begins a character.
  int64_t chars = 0;
  for (unsigned char c : text) chars += (c & 0xC0u) != 0x80u;
  const int64_t right = int64_t{x} + chars * kFontAdvance;
  const int64_t bottom = int64_t{y} + kFontCellHeight;
  if (right <= 0 || x >= bitmap_.Width || bottom <= 0 || y >= bitmap_.Height) return;
  const bool inside = x >= 0 && right <= bitmap_.Width && y >= 0 && bottom <= bitmap_.Height;
  uint32_t* pixels = bitmap_.Pixels.data();
  if (solid) {
    if (inside) {
      // The common case, a label wholly on the chart: each pixel of the cell
      // is written once, paper or ink, six to a glyph row.
      static_assert(kFontAdvance == 6);
      uint32_t* cell = pixels + int64_t{y} * bitmap_.Width + x;
      for (unsigned char c : text) {
        if ((c & 0xC0u) == 0x80u) continue;
        static constexpr GlyphRows kBlank{};
        const GlyphRows* glyph = c < 0x80u ? FindGlyph(c) : nullptr;
        const GlyphRows& rows = glyph != nullptr ? *glyph : kBlank;
        uint32_t* line = cell;
        for (int32_t row = 0; row < kFontCellHeight; ++row, line += bitmap_.Width) {
          const unsigned bits = rows[row];
          line[0] = (bits & 0x20u) != 0 ? ink : paper;
          line[1] = (bits & 0x10u) != 0 ? ink : paper;
          line[2] = (bits & 0x08u) != 0 ? ink : paper;
          line[3] = (bits & 0x04u) != 0 ? ink : paper;
          line[4] = (bits & 0x02u) != 0 ? ink : paper;
          line[5] = (bits & 0x01u) != 0 ? ink : paper;
        }
        cell += kFontAdvance;
      }
      return;
    }
    for (int64_t row = std::max<int64_t>(y, 0); row < std::min<int64_t>(bottom, bitmap_.Height); ++row) {
      RowSpan(x, right - 1, row, paper);
    }
  }
  int64_t left = x;
  for (unsigned char c : text) {
    if ((c & 0xC0u) == 0x80u) continue;
    const GlyphRows* glyph = c < 0x80u ? FindGlyph(c) : nullptr;
    if (glyph != nullptr && left + kFontAdvance > 0 && left < bitmap_.Width) {
      for (int32_t row = 0; row < kFontCellHeight; ++row) {
        const int64_t py = int64_t{y} + row;
        unsigned bits = (*glyph)[row];
        if (bits == 0 || py < 0 || py >= bitmap_.Height) continue;
        const int64_t start = py * bitmap_.Width + left;
        // Bit 5 - col is column col; visit the set bits only.
        while (bits != 0) {
          const int bit = static_cast<int>(std::bit_width(bits)) - 1;
          bits &= ~(1u << bit);
          const int64_t col = kFontAdvance - 1 - bit;
          if (inside || (left + col >= 0 && left + col < bitmap_.Width)) pixels[start + col] = ink;
        }
      }
    }
    left += kFontAdvance;
  }
}


}  // namespace lenta
