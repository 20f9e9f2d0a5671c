#pragma once
// The canvas that draws into a Bitmap. Pixel rules:
//
// Lines. From the pen position (x0, y0) to (x1, y1), with dx = x1 - x0 and
// dy = y1 - y0 taken exactly: the major axis is x when |dx| >= |dy|, else y;
// a = |major difference|, b = |minor difference|. Pixel k (k = 0, 1, ...)
// lies k steps from the start along the major axis and
//     m(k) = floor((2kb + a) / 2a)
// steps along the minor axis, toward the end point: the nearest pixel to the
// ideal line, a tie going toward the end point.
// - Pen width 1: pixels k = 0 .. a - 1 are drawn; the end point is left
//   out, and a line of length 0 draws nothing. (A width below 1 is taken as
//   1, one above kMaxPenWidth as kMaxPenWidth.)
// - Pen width w > 1: a round brush is painted at every pixel k = 0 .. a,
//   the end point included; a line of length 0 paints it once. With
//   lo = -floor(w/2) and hi = w - 1 + lo, the brush at (x, y) covers
//   (x + i, y + j) for i, j in [lo, hi] with
//       (2i - lo - hi)^2 + (2j - lo - hi)^2 <= w^2,
//   a disc w pixels across centred on the middle of that square: width 2 is
//   the 2 x 2 square up and left of the pixel, width 3 the 3 x 3 square,
//   widths 4 and 5 the 4 x 4 and 5 x 5 squares without their corner
//   pixels. A horizontal line therefore covers rows y + lo .. y + hi
//   (width 2: y - 1 and y; width 5: y - 2 .. y + 2), and a vertical one the
//   columns x + lo .. x + hi.
// - Clipping never changes which pixels a line has: on the bitmap exactly
//   the pixels of the unclipped line appear, for any 32-bit ends. A line
//   whose box, widened by the brush, misses the bitmap is rejected at once;
//   otherwise the steps that can reach the bitmap are worked out directly
//   and the line is entered there with its exact state, never stepped to.
//
// FillRect paints [left, right) x [top, bottom), clipped, in the brush colour
// when the brush is bsSolid; an empty rectangle paints nothing.
//
// TextOut puts the cell of the text (kFontAdvance pixels per character,
// kFontCellHeight high; see DigitFont.h) with its top-left corner at (x, y).
// With a bsSolid brush the whole cell is painted in the brush colour first;
// then the glyphs' ink is painted in the font colour. Text is UTF-8: each
// character takes one advance, and one the font lacks draws no ink.
//
// Colours are stored as 0xFF000000 | colour. No call allocates memory.
#include <array>
#include <cstdint>
#include <string_view>

#include "chart/Bitmap.h"
#include "chart/Canvas.h"

namespace lenta {

class RasterCanvas final : public Canvas {
 public:
  // Pen widths are taken as 1 to kMaxPenWidth, the nearest of these.
  static constexpr int32_t kMaxPenWidth = 1024;

  explicit RasterCanvas(Bitmap& bitmap);

  void SetPenColor(TColor color) override;
  void SetPenWidth(int32_t width) override;
  void SetBrushColor(TColor color) override;
  void SetBrushStyle(TBrushStyle style) override;
  void SetFontColor(TColor color) override;

  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void TextOut(int32_t x, int32_t y, std::string_view text) override;

  int32_t Width() const override { return bitmap_.Width; }
  int32_t Height() const override { return bitmap_.Height; }

 private:
  void Line(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  // The state of a line at its first centre on the bitmap, and the number
  // of steps to its last.
  struct TSteps {
    bool XMajor;
    int64_t Major, Minor, MajorSign, MinorSign, Steps, Rem, TwoA, TwoB;
  };
  void WideLine(TSteps line);
  // Paints the brush at the centres c0 .. c1 (c0 <= c1) of the major axis,
  // all at `minor` on the other axis.
  void BrushRun(bool xMajor, int64_t c0, int64_t c1, int64_t minor);
  // Pixels [x0, x1] of row y, and [y0, y1] of column x, clipped.
  void RowSpan(int64_t x0, int64_t x1, int64_t y, uint32_t pixel);
  void ColumnSpan(int64_t x, int64_t y0, int64_t y1, uint32_t pixel);
  // How far the ends of the brush's row (equally column) lo + t lie inside
  // its square.
  int32_t ComputeInset(int32_t t) const;

  Bitmap& bitmap_;
  TColor penColor_ = clBlack;
  int32_t penWidth_ = 1;
  TColor brushColor_ = clWhite;
  TBrushStyle brushStyle_ = TBrushStyle::bsSolid;
  TColor fontColor_ = clWindowText;
  int32_t penX_ = 0;
  int32_t penY_ = 0;
  // The brush of the current pen: offsets lo .. hi and the insets of its
  // rows.
  int32_t brushLo_ = 0;
  int32_t brushHi_ = 0;
  std::array<int32_t, kMaxPenWidth> brushInset_{};
};

}  // namespace lenta
