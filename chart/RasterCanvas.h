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
//
// The batched operations of Canvas leave the same bitmap and tools as the
// calls they stand for. TraceTo leaves out a line to the point where the
// line before it in the same run ended, which repaints only what that line
// painted with the same pen; with a pen wider than 1 it paints the joined
// lines that stay in one column or one row as one line. DrawBars with the
// 2-pixel pen and bars 2 rows apart paints each bar as the rectangle its
// lines cover, and merges bars of one colour and rows that meet, as long as
// no other pending bar shares a pixel with what is merged. DrawGridLines
// with the 1-pixel pen paints its columns, outside the rows of its labels,
// along the rows, evenly spaced ones together, and in the labels' rows each
// column and label in turn; a column of the kilometre grid then costs a
// store along each row rather than a cache line down the bitmap.
//
// The techniques live apart under chart/raster/: lines and brushes
// (Lines.cpp), trace runs (Traces.cpp), bars (Bars.cpp), grid lines
// (GridLines.cpp) and text (Text.cpp).
#include <array>
#include <cstdint>
#include <string_view>

#include "chart/Bitmap.h"
#include "chart/Canvas.h"

namespace lenta {

class RasterCanvas final : public Canvas {
 public:
  explicit RasterCanvas(Bitmap& bitmap);

  // The tools, the pen position and the first tests of a line are defined
  // here, so that the batched operations draw the chart's many short lines
  // without a call each.
  void SetPenColor(RgbColor color) override { penPixel_ = Opaque(color); }
  void SetPenWidth(int32_t width) override {
    if (width != penWidth_) ChangePenWidth(width);
  }
  void SetBrushColor(RgbColor color) override { brushColor_ = color; }
  void SetBrushStyle(BrushMode style) override { brushStyle_ = style; }
  void SetFontColor(RgbColor color) override { fontColor_ = color; }

  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  [[gnu::always_inline]] void MoveTo(int32_t x, int32_t y) override {
    penX_ = x;
    penY_ = y;
  }
  [[gnu::always_inline]] void LineTo(int32_t x, int32_t y) override {
    const int64_t x0 = penX_;
    const int64_t y0 = penY_;
    penX_ = x;
    penY_ = y;
    Segment(x0, y0, x, y);
  }
  void TextOut(int32_t x, int32_t y, std::string_view text) override;

  int32_t Width() const override { return bitmap_.Width; }
  int32_t Height() const override { return bitmap_.Height; }

  void TraceTo(const TracePoint* points, size_t count) override;
  void DrawBars(const BarSpan* bars, size_t count, int32_t lines, int32_t gap) override;
  void DrawGridLines(const GridLine* lines, size_t count, int32_t y0, int32_t y1, int32_t labelY) override;

 private:
  // The line from (x0, y0) to (x, y) with the pen; the pen position is the
  // caller's.
  [[gnu::always_inline]] void Segment(int64_t x0, int64_t y0, int64_t x, int64_t y) {
    const int64_t lo = brushLo_;
    const int64_t hi = brushHi_;
    const int64_t width = bitmap_.Width;
    const int64_t height = bitmap_.Height;
    const int64_t xMin = x0 < x ? x0 : x;
    const int64_t xMax = x0 < x ? x : x0;
    const int64_t yMin = y0 < y ? y0 : y;
    const int64_t yMax = y0 < y ? y : y0;
    // A line whose box, widened by the brush, misses the bitmap is done at
    // once; one that does not lie on the bitmap with its brush is clipped.
    if (Misses(x0, y0, x, y)) return;
    if (xMin + lo < 0 || xMax + hi >= width || yMin + lo < 0 || yMax + hi >= height) [[unlikely]] {
      Line(x0, y0, x, y);
      return;
    }
    if (penWidth_ == 2 && static_cast<uint64_t>(x - x0 + 1) <= 2 && static_cast<uint64_t>(y - y0 + 1) <= 2) {
      // The 2 x 2 brush of the traces at the one or two centres of a line
      // at most one step long.
      const uint32_t pixel = penPixel_;
      uint32_t* at = bitmap_.Pixels.data() + y0 * width + x0;
      StampBrush2(at, width, pixel);
      StampBrush2(at + (y - y0) * width + (x - x0), width, pixel);
      return;
    }
    InsideLine(x0, y0, x, y);
  }

  // Whether the box of the line, widened by the brush, misses the bitmap.
  [[gnu::always_inline]] bool Misses(int64_t x0, int64_t y0, int64_t x, int64_t y) const {
    const int64_t xMin = x0 < x ? x0 : x;
    const int64_t xMax = x0 < x ? x : x0;
    const int64_t yMin = y0 < y ? y0 : y;
    const int64_t yMax = y0 < y ? y : y0;
    return xMax + brushHi_ < 0 || xMin + brushLo_ >= bitmap_.Width || yMax + brushHi_ < 0 ||
           yMin + brushLo_ >= bitmap_.Height;
  }

  // The joined lines of a trace along column `at` (Column) or row `at`
  // (Row) with centres lo .. hi, painted as one.
  enum class Stretch { None, Column, Row };
  [[gnu::noinline]] void PaintStretch(Stretch stretch, int64_t at, int64_t lo, int64_t hi);

  // The 2 x 2 brush centred at `at`: that pixel and the ones left, up and
  // up-left of it.
  [[gnu::always_inline]] static void StampBrush2(uint32_t* at, int64_t stride, uint32_t pixel) {
    at[-stride - 1] = pixel;
    at[-stride] = pixel;
    at[-1] = pixel;
    at[0] = pixel;
  }

  // Paints columns x0 .. x1 of rows y0 .. y1, clipped, in `pixel`.
  void PaintBlock(int64_t x0, int64_t x1, int64_t y0, int64_t y1, uint32_t pixel);
  static constexpr uint32_t Opaque(RgbColor color) { return 0xFF000000u | (color & 0x00FFFFFFu); }

  void ChangePenWidth(int32_t width);
  // A line whose brush stays on the bitmap at both ends, and so all along.
  void InsideLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  // Any line, clipped to the bitmap.
  void Line(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  // The state of a line at its first centre on the bitmap, and the number
  // of steps to its last.
  struct LineSteps {
    bool XMajor;
    int64_t Major, Minor, MajorSign, MinorSign, Steps, Rem, TwoA, TwoB;
  };
  void WideLine(LineSteps line);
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
  uint32_t penPixel_ = Opaque(clBlack);
  int32_t penWidth_ = 1;
  RgbColor brushColor_ = clWhite;
  BrushMode brushStyle_ = BrushMode::bsSolid;
  RgbColor fontColor_ = clWindowText;
  // Held in 64 bits, which the stores of pixels cannot alias.
  int64_t penX_ = 0;
  int64_t penY_ = 0;
  // The brush of the current pen: offsets lo .. hi and the insets of its
  // rows.
  int64_t brushLo_ = 0;
  int64_t brushHi_ = 0;
  std::array<int32_t, kMaxPenWidth> brushInset_{};
};

}  // namespace lenta
