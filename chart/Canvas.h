#pragma once
// The small stateful canvas the chart draws through. The tools start at
// their defaults: pen clBlack width 1, brush clWhite bsSolid, font
// clWindowText, pen position (0, 0). The pen position is kept from one call
// to the next. Coordinates are signed 32-bit; everything outside the
// bitmap is clipped. The pixel rules of the raster implementation are
// stated in RasterCanvas.h.
//
// Besides the basic calls the canvas has three batched operations for what
// the chart draws many of: a run of trace points, a run of bars and a run
// of grid lines. Each is defined as the basic calls it stands for, and its
// default issues exactly those, in order. A canvas that can do better
// overrides it and must leave the same result, pixels and tools, as those
// calls; any other canvas inherits the default and sees the plain calls.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chart/Colors.h"

namespace lenta {

enum class BrushMode { bsSolid, bsClear };

// Pen widths are taken as 1 to kMaxPenWidth, the nearest of these.
inline constexpr int32_t kMaxPenWidth = 1024;

// A point of a trace: a line to it with the pen, or a move there.
struct TracePoint {
  int32_t X;
  int32_t Y;
  bool Line;
};

// A bar: `lines` horizontal lines with the pen from X0 to X1, the first at
// row Y, each next one `gap` rows above the one before. With SetsColor the
// pen colour is set to Color first.
struct BarSpan {
  int32_t X0;
  int32_t X1;
  int32_t Y;
  RgbColor Color;
  bool SetsColor;
};

// A grid line: a vertical line at column X and its label.
struct GridLine {
  int32_t X;
  std::string_view Label;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void SetPenColor(RgbColor color) = 0;
  virtual void SetPenWidth(int32_t width) = 0;
  virtual void SetBrushColor(RgbColor color) = 0;
  virtual void SetBrushStyle(BrushMode style) = 0;
  virtual void SetFontColor(RgbColor color) = 0;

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

  // LineTo or MoveTo to each point in turn. A trace may give the same
  // point twice in a row.
  virtual void TraceTo(const TracePoint* points, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const TracePoint& p = points[i];
      if (p.Line) {
        LineTo(p.X, p.Y);
      } else {
        MoveTo(p.X, p.Y);
      }
    }
  }

  // For each bar in turn: SetPenColor(Color) when it SetsColor, then for
  // j = 0 .. lines - 1: MoveTo(X0, Y - gap * j), LineTo(X1, the same row).
  virtual void DrawBars(const BarSpan* bars, size_t count, int32_t lines, int32_t gap) {
    for (size_t i = 0; i < count; ++i) {
      const BarSpan& bar = bars[i];
      if (bar.SetsColor) SetPenColor(bar.Color);
      for (int32_t j = 0; j < lines; ++j) {
        const auto y = static_cast<int32_t>(bar.Y - static_cast<int64_t>(gap) * j);
        MoveTo(bar.X0, y);
        LineTo(bar.X1, y);
      }
    }
  }

  // For each line in turn: MoveTo(X, y0), LineTo(X, y1), TextOut(X, labelY,
  // Label).
  virtual void DrawGridLines(const GridLine* lines, size_t count, int32_t y0, int32_t y1, int32_t labelY) {
    for (size_t i = 0; i < count; ++i) {
      MoveTo(lines[i].X, y0);
      LineTo(lines[i].X, y1);
      TextOut(lines[i].X, labelY, lines[i].Label);
    }
  }
};

}  // namespace lenta
