// The raster canvas's basic strokes on the window's 985 x 601 bitmap.
#include <benchmark/benchmark.h>

#include <limits>

#include "chart/RasterCanvas.h"

namespace lenta {
namespace {

constexpr int32_t kWidth = 985;
constexpr int32_t kHeight = 601;

void BM_HorizontalWidth2(benchmark::State& state) {
  Bitmap bitmap(kWidth, kHeight);
  RasterCanvas canvas(bitmap);
  canvas.SetPenWidth(2);
  // The pen goes back to the start in every round, so that each one draws the same line.
  for (auto _ : state) {
    canvas.MoveTo(0, 300);
    canvas.LineTo(kWidth, 300);
    // Forces pending memory writes out, so that the compiler does not drop strokes nobody reads.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HorizontalWidth2);

void BM_VerticalWidth1(benchmark::State& state) {
  Bitmap bitmap(kWidth, kHeight);
  RasterCanvas canvas(bitmap);
  for (auto _ : state) {
    // Drawn upwards, from the row just below the bitmap, with the pen width a new canvas starts
    // with.
    canvas.MoveTo(400, kHeight);
    canvas.LineTo(400, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_VerticalWidth1);

void BM_DiagonalWidth5(benchmark::State& state) {
  Bitmap bitmap(kWidth, kHeight);
  RasterCanvas canvas(bitmap);
  canvas.SetPenWidth(5);
  for (auto _ : state) {
    canvas.MoveTo(0, 0);
    // kHeight serves for both coordinates, which keeps the line at exactly 45 degrees.
    canvas.LineTo(kHeight, kHeight);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DiagonalWidth5);

// Short width-2 segments one pixel apart, as a speed trace is made of.
void BM_TraceWidth2(benchmark::State& state) {
  Bitmap bitmap(kWidth, kHeight);
  RasterCanvas canvas(bitmap);
  canvas.SetPenWidth(2);
  for (auto _ : state) {
    canvas.MoveTo(0, 300);
    // A triangle wave between rows 300 and 320: x = 19 gives 319, x = 20 gives 320, x = 21 gives
    // 319 and x = 40 is back at 300.
    for (int32_t x = 1; x <= kWidth; ++x) canvas.LineTo(x, 300 + (x % 40 < 20 ? x % 20 : 20 - x % 20));
    benchmark::ClobberMemory();
  }
  // One item is one segment, 985 in each round.
  state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_TraceWidth2);

void BM_LongLineClippedIn(benchmark::State& state) {
  Bitmap bitmap(kWidth, kHeight);
  RasterCanvas canvas(bitmap);
  for (auto _ : state) {
    // The ends lie 2^32 - 1 columns apart, more than int32_t holds, yet the line crosses the
    // bitmap: it passes by the top left corner and leaves at the right edge near row 458.
    canvas.MoveTo(std::numeric_limits<int32_t>::min(), -1000000000);
    canvas.LineTo(std::numeric_limits<int32_t>::max(), 1000000000);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LongLineClippedIn);

void BM_FarOutside(benchmark::State& state) {
  Bitmap bitmap(kWidth, kHeight);
  RasterCanvas canvas(bitmap);
  canvas.SetPenWidth(5);
  for (auto _ : state) {
    // Both ends lie left of column 0, so no pixel is touched and the time is that of finding this
    // out.
    canvas.MoveTo(-2000000000, 5);
    canvas.LineTo(-1000, 2000000000);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FarOutside);

void BM_FillRect(benchmark::State& state) {
  Bitmap bitmap(kWidth, kHeight);
  RasterCanvas canvas(bitmap);
  canvas.SetBrushColor(clSilver);
  for (auto _ : state) {
    canvas.FillRect(0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillRect);

void BM_TextOut(benchmark::State& state) {
  Bitmap bitmap(kWidth, kHeight);
  RasterCanvas canvas(bitmap);
  // Colours are set before the loop, so that only TextOut is timed.
  canvas.SetBrushColor(clSilver);
  canvas.SetFontColor(clRed);
  for (auto _ : state) {
    canvas.TextOut(770, 285, "150");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextOut);

}  // namespace
}  // namespace lenta
