// EncodePng on two charts of the 18,000-sample synthetic run: the start
// view (985 x 601 at 25 m/px) and the whole run about 20,000 pixels wide,
// as `lenta-cli render --whole` draws it. The encodings: RGB as it was
// written before (libpng's default filters and level), and indexed at zlib
// levels 1 to 9 with each row filter. The counter "bytes" is the size of
// the file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "chart/RenderSettings.h"
#include "chart/WholeView.h"
#include "export/PngFile.h"
#include "tests/chart/SyntheticRun.h"

namespace lenta {
namespace {

constexpr int32_t kSamples = 17999;  // SampleCount 18,000
constexpr int64_t kWholeWidth = 20'000;

Bitmap Draw(bool whole) {
  const Run run = test::SyntheticRun(kSamples);
  RenderSettings settings;
  if (whole) {
    settings.Scale = static_cast<int32_t>(std::floor(run.LastDistance() / (kWholeWidth - 2 * kWholeMargin)));
    const WholeView view = WholeViewOf(run.Samples, settings.Scale);
    settings.Width = static_cast<int32_t>(view.Width);
    settings.Offset = view.Offset;
  }
  return DrawView(run, ViewState(settings), settings);
}

const Bitmap& Image(int64_t which) {
  static const Bitmap start = Draw(false);
  static const Bitmap whole = Draw(true);
  return which == 0 ? start : whole;
}

// Argument 0 is the image (0 the start view, 1 the whole run); argument 1
// the encoding: -1 RGB, else the zlib level of the indexed picture;
// argument 2 its row filter (PngRowFilter).
void BM_EncodePng(benchmark::State& state) {
  const Bitmap& bitmap = Image(state.range(0));
  PngOptions options;
  options.Palette = state.range(1) >= 0;
  if (options.Palette) {
    options.IndexedLevel = static_cast<int>(state.range(1));
    options.IndexedFilter = static_cast<PngRowFilter>(state.range(2));
  }
  std::string label = std::to_string(bitmap.Width) + "x" + std::to_string(bitmap.Height) + " ";
  static const char* const kFilterNames[] = {"none", "up", "adaptive"};
  label += options.Palette ? "indexed level " + std::to_string(options.IndexedLevel) + " filter " +
                                 kFilterNames[state.range(2)]
                           : "rgb (before)";
  state.SetLabel(label);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    EncodePng(bitmap, [&bytes](std::string_view part) { bytes += part.size(); }, options);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bitmap.Pixels.size() * sizeof(uint32_t)));
}

void EncodingArguments(benchmark::internal::Benchmark* b) {
  for (int64_t image : {0, 1}) {
    b->Args({image, -1, 0});
    for (int64_t level : {1, 2, 3, 6, 9}) {
      for (int64_t filter : {0, 1, 2}) b->Args({image, level, filter});
    }
  }
}
BENCHMARK(BM_EncodePng)->Apply(EncodingArguments)->Unit(benchmark::kMillisecond);

// Reading the indexed start view back, beside reading the RGB one.
void BM_DecodePng(benchmark::State& state) {
  const Bitmap& bitmap = Image(state.range(0));
  PngOptions options;
  options.Palette = state.range(1) != 0;
  std::string bytes;
  EncodePng(bitmap, [&bytes](std::string_view part) { bytes.append(part); }, options);
  state.SetLabel(options.Palette ? "indexed" : "rgb");
  for (auto _ : state) benchmark::DoNotOptimize(DecodePng(bytes).Pixels.data());
}
BENCHMARK(BM_DecodePng)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lenta
