// Grid lines: DrawGridLines with the 1-pixel pen, painted along the rows.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "chart/DigitFont.h"
#include "chart/RasterCanvas.h"
#include "chart/raster/PixelFill.h"

namespace lenta {
namespace {

using raster::FillColumn;
using raster::FillPixels;

// Columns X, X + Step, .. X1 of the bitmap.
struct ColumnRun {
  int64_t X, X1, Step;
};

// The widest step between the columns of a run.
constexpr int64_t kMaxRunStep = 8;

}  // namespace

// The columns of one call have the pen's colour and the same rows, and its
// labels the same rows: only the columns paint outside the labels' rows,
// all in one colour, so there they may be painted in any order. There,
// evenly spaced columns given one after another are painted together along
// the rows (as one span when they touch), a lone column down the bitmap. In
// the labels' rows each column and label is painted in turn, as the calls
// would.
void RasterCanvas::DrawGridLines(const GridLine* lines, size_t count, int32_t y0, int32_t y1, int32_t labelY) {
  if (penWidth_ != 1 || count == 0) {
    Canvas::DrawGridLines(lines, count, y0, y1, labelY);
    return;
  }
  const int64_t width = bitmap_.Width;
  uint32_t* pixels = bitmap_.Pixels.data();
  const uint32_t pixel = penPixel_;
  // The rows of a column, from y0 toward y1 with y1 left out, on the
  // bitmap, and those of the labels' cells.
  const int64_t from = std::max<int64_t>(y1 < y0 ? int64_t{y1} + 1 : y0, 0);
  const int64_t to = std::min<int64_t>(y1 < y0 ? y0 : int64_t{y1} - 1, int64_t{bitmap_.Height} - 1);
  const int64_t labelFrom = labelY;
  const int64_t labelTo = int64_t{labelY} + kFontCellHeight - 1;

  auto paintRows = [&](const ColumnRun& run, int64_t rowFrom, int64_t rowTo) {
    if (rowFrom > rowTo) return;
    if (run.X == run.X1) {
      FillColumn(pixels + rowFrom * width + run.X, rowTo - rowFrom + 1, width, pixel);
      return;
    }
    if (run.Step == 1) {
      const int64_t columns = run.X1 - run.X + 1;
      for (int64_t row = rowFrom; row <= rowTo; ++row) FillPixels(pixels + row * width + run.X, columns, pixel);
      return;
    }
    for (int64_t row = rowFrom; row <= rowTo; ++row) {
      uint32_t* line = pixels + row * width;
      for (int64_t x = run.X; x <= run.X1; x += run.Step) line[x] = pixel;
    }
  };
  auto paintRun = [&](const ColumnRun& run) {
    paintRows(run, from, std::min(to, labelFrom - 1));
    paintRows(run, std::max(from, labelTo + 1), to);
  };
  if (from <= to) {
    bool started = false;
    ColumnRun run{};
    for (size_t i = 0; i < count; ++i) {
      const int64_t x = lines[i].X;
      if (x < 0 || x >= width) continue;
      if (!started) {
        started = true;
        run = {x, x, 1};
      } else if (run.X == run.X1 && x != run.X && std::abs(x - run.X) <= kMaxRunStep) {
        run = {std::min(run.X, x), std::max(run.X, x), std::abs(x - run.X)};
      } else if (x == run.X1 + run.Step) {
        run.X1 = x;
      } else if (x == run.X - run.Step) {
        run.X = x;
      } else {
        paintRun(run);
        run = {x, x, 1};
      }
    }
    if (started) paintRun(run);
  }

  const int64_t bandFrom = std::max(from, labelFrom);
  const int64_t bandTo = std::min(to, labelTo);
  for (size_t i = 0; i < count; ++i) {
    const int64_t x = lines[i].X;
    if (bandFrom <= bandTo && x >= 0 && x < width) {
      FillColumn(pixels + bandFrom * width + x, bandTo - bandFrom + 1, width, pixel);
    }
    TextOut(lines[i].X, labelY, lines[i].Label);
  }
  penX_ = lines[count - 1].X;
  penY_ = y1;
}

}  // namespace lenta
