#pragma once
// The small stateful canvas the chart draws through. The tools start at
// their defaults: pen clBlack width 1, brush clWhite bsSolid, font
// clWindowText, pen position (0, 0). The pen position is kept from one call
// to the next. Coordinates are signed 32-bit; everything outside the
// bitmap is clipped. The pixel rules of the raster implementation are
// stated in RasterCanvas.h.
#include <cstdint>
#include <string_view>

#include "chart/Colors.h"

namespace lenta {

enum class TBrushStyle { bsSolid, bsClear };

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void SetPenColor(TColor color) = 0;
  virtual void SetPenWidth(int32_t width) = 0;
  virtual void SetBrushColor(TColor color) = 0;
  virtual void SetBrushStyle(TBrushStyle style) = 0;
  virtual void SetFontColor(TColor color) = 0;

  // Paints [left, right) x [top, bottom) with the brush (nothing when the
  // brush is bsClear).
  virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual void MoveTo(int32_t x, int32_t y) = 0;
  // Draws from the pen position to (x, y), leaving out (x, y), and moves
  // the pen there.
  virtual void LineTo(int32_t x, int32_t y) = 0;
  // Puts the text's cell with its top-left corner at (x, y); with a solid
  // brush the cell is painted in the brush colour first.
  virtual void TextOut(int32_t x, int32_t y, std::string_view text) = 0;

  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
};

}  // namespace lenta
