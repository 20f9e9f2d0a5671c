#pragma once
// The canvas that draws the chart as vector shapes through a VectorSink. It
// takes the plain calls only (the batched operations are the defaults of
// Canvas) and maps each onto shapes that cover the pixels the raster canvas
// paints (RasterCanvas.h), up to the edges an anti-aliasing renderer blends:
//
// - Pixel (x, y) is the square [x, x + 1) x [y, y + 1) of the chart.
// - FillRect is the box [left, right) x [top, bottom), clipped to the chart.
// - A line of pen width 1 is a stroke one pixel wide with square-cut ends,
//   along the ideal line from the centre of its first pixel, drawn back by
//   half a pixel along the major axis, to the centre of its end point, drawn
//   back the same. A vector line has no end-point rule: instead its ends
//   stop where the raster line's first pixel begins and its last pixel ends,
//   so a horizontal or vertical line covers exactly the raster's pixels. A
//   line of length 0 draws nothing.
// - A wider pen w is a stroke w pixels across with round joins, centred
//   where the raster's round brush is centred: on the pixel's top-left
//   corner for even w, on its centre for odd w. So width 2 covers the rows
//   y - 1 and y of a horizontal line. Its ends are those of the raster's
//   brush: square for widths 2 and 3, whose brush is the whole w x w
//   square, so that a bar ends where the raster's does; round, a disc w
//   pixels across, for wider pens. A line of length 0 leaves one brush:
//   a box for the square ones.
//   Where the chart's pixels are not square the pen takes the pixel's
//   shape: the disc becomes an ellipse w pixels across each way.
// - TextOut paints the text's cell, kFontAdvance pixels a character and
//   kFontCellHeight high, in the brush colour while the brush is bsSolid,
//   then each glyph's ink as boxes of whole pixels in the font colour, a
//   run of a row joined to the same run of the row above: the labels are
//   the raster canvas's glyph cells, pixel for pixel.
// - Pen widths are taken as 1 to kMaxPenWidth (Canvas.h), as there.
//
// Lines are clipped to a box a pen's width around the chart before they
// reach the sink, so that any 32-bit coordinates stay within the sink's
// range. Consecutive lines of one pen are gathered into one path; the path
// goes to the sink before any call that paints in another colour or shape,
// so shapes keep the order of the calls wherever they overlap.
//
// A run of trace points and a run of bars, with the pens of 1 and 2 pixels
// the chart draws them with, are handed on as fewer shapes that cover what
// their plain calls cover, in the same colour: a page holds a few lines per
// column of the chart rather than one per sample. Within a column a trace
// keeps the points it enters and leaves by and its lowest and highest
// point, in their order, where the pen turns inside the column only where
// it turned before; lines on along a row or a column become one. Lines of
// no length end the polyline as their plain calls do; their brushes are
// kept once a column, and not where the lines cover them, nor the lines
// they cover; a bar repeated at once is drawn once.
// One colour paints the same wherever it is painted more than once, so a
// page rasterised without blending edges is the same pixel for pixel. Any
// other pen sees the plain calls.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/Canvas.h"
#include "chart/VectorSink.h"

namespace lenta {

class VectorCanvas final : public Canvas {
 public:
  // Draws a chart of width x height pixels; the sink's chart has begun.
  VectorCanvas(VectorSink& sink, int32_t width, int32_t height);
  VectorCanvas(const VectorCanvas&) = delete;
  VectorCanvas& operator=(const VectorCanvas&) = delete;

  // Hands the lines gathered so far to the sink; the drawing is complete on
  // the sink only after this (also when the chart stopped with an error).
  void Finish();

  void SetPenColor(RgbColor color) override;
  void SetPenWidth(int32_t width) override;
  void SetBrushColor(RgbColor color) override { brushColor_ = color; }
  void SetBrushStyle(BrushMode style) override { brushStyle_ = style; }
  void SetFontColor(RgbColor color) override { fontColor_ = color; }

  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void MoveTo(int32_t x, int32_t y) override {
    penX_ = x;
    penY_ = y;
    lastEndsAtPen_ = false;
  }
  void LineTo(int32_t x, int32_t y) override;
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  void TraceTo(const TracePoint* points, size_t count) override;
  void DrawBars(const BarSpan* bars, size_t count, int32_t lines, int32_t gap) override;

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }

  // A point of a trace run being reduced; Brush where a line of no length
  // left the pen's brush and ended the polyline, Move where the pen moves
  // there, the lines to it being covered.
  struct TraceVertex {
    int32_t X;
    int32_t Y;
    bool Brush;
    bool Move;
  };

 private:
  // Adds the segment from a to b, clipped, to the gathered path; `joins`
  // lets it continue the last polyline when that ends at a.
  void AddSegment(VectorPoint a, VectorPoint b, bool joins);
  void FlushLines();
  // Clips a box to the chart; false when nothing is left.
  bool ClipBox(VectorBox& box) const;
  // Hands the lines gathered so far to the sink, the brushes kept.
  void StrokeLines();
  // Ends the polyline at the pen as a line of no length there does; the
  // brushes stay gathered.
  void BreakLines();
  // The square brush of the pen at (x, y), unclipped.
  VectorBox BrushBox(int32_t x, int32_t y) const;
  // Whether the batched operations reduce what they draw for the pen.
  bool Reduces() const { return penWidth_ <= kMaxReducedPen; }
  // The brushes of lines of no length at (x, y) .. (x, lastY), rows at most
  // two apart, as one box kept with the lines until they go to the sink.
  void AddBrush(int32_t x, int32_t y, int32_t lastY);
  // The box that the brushes from (x0, y0) to (x1, y1) cover, neither
  // coordinate lower at the second; it joins the last box kept where they
  // meet along a side.
  void AddBrushes(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Draws the polyline gathered in trace_ (its first point the pen
  // position) through the plain calls, reduced.
  void DrawTraceRun();

  static constexpr int32_t kMaxReducedPen = 2;

  VectorSink& sink_;
  int32_t width_;
  int32_t height_;
  RgbColor penColor_ = clBlack;
  int32_t penWidth_ = 1;
  RgbColor brushColor_ = clWhite;
  BrushMode brushStyle_ = BrushMode::bsSolid;
  RgbColor fontColor_ = clWindowText;
  int32_t penX_ = 0;
  int32_t penY_ = 0;
  // The lines gathered for the pen they were drawn with.
  VectorPath lines_;
  bool lastEndsAtPen_ = false;  // the last polyline ends at the pen position
  std::vector<VectorBox> boxes_;
  // The brushes of the pen kept with lines_.
  std::vector<VectorBox> brushes_;
  std::vector<TraceVertex> trace_;
  std::vector<TraceVertex> reduced_;
  std::vector<int32_t> brushRows_;
  std::vector<std::pair<int32_t, int32_t>> brushSpans_;  // first and last rows of a column's boxes
};

}  // namespace lenta
