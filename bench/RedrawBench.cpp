// ReDraw of an 18,000-sample run on the window's 985 x 601 bitmap, for three
// views, against the floor (one fill of the bitmap) and the peer (the same
// calls through a QPainter on a QImage, when Qt is there).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "chart/RasterCanvas.h"
#include "chart/ReDraw.h"
#include "data/Loader.h"
#include "data/ScrollRange.h"
#include "examples/RunGenerator.h"
#include "tests/chart/SyntheticRun.h"

#if __has_include(<QPainter>)
#include <QGuiApplication>

#include "bench/QPainterCanvas.h"
#define LENTA_BENCH_PEER 1
#endif

static_assert(sizeof(wchar_t) == sizeof(uint32_t), "the floor fills 32-bit pixels with wmemset");

// Counts the allocations of this program, so that a redraw can show that
// it makes none.
namespace {
std::atomic<int64_t> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The replacement operator new allocates with malloc, so free is its match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace lenta {
namespace {

constexpr int32_t kWidth = 985;
constexpr int32_t kHeight = 601;
constexpr int32_t kSamples = 17999;  // the table's capacity: SampleCount 18,000

struct BenchView {
  int32_t Scale;
  int32_t Offset;
};

// The synthetic run in the view the window starts with.
const Run& ChartRun() {
  static const Run run = test::SyntheticRun(kSamples);
  return run;
}
const View& StartView() {
  static const View view = test::StartView();
  return view;
}

// The three views: the default one; scale 1 scrolled to the end of the run
// (every loop walks every sample, almost nothing is on the chart); scale
// 1000 (the whole run and 985 kilometre lines).
BenchView ViewOf(int64_t index) {
  switch (index) {
    case 0:
      return {25, 0};
    case 1:
      return {1, -ScrollRangeMax(ChartRun().LastDistance(), 1, kWidth)};
    default:
      return {1000, 0};
  }
}

const char* kViewNames[] = {"scale25", "scale1_end", "scale1000"};

void BM_ReDraw(benchmark::State& state) {
  const BenchView view = ViewOf(state.range(0));
  state.SetLabel(kViewNames[state.range(0)]);
  const Run& run = ChartRun();
  const View& grid = StartView();
  Bitmap bitmap(kWidth, kHeight);
  RasterCanvas canvas(bitmap);
  const ViewSettings controls{view.Scale, false, true};
  ReDraw(run, grid, canvas, controls, view.Offset);  // the canvas's pens are ready
  const int64_t before = gAllocations.load();
  for (auto _ : state) {
    ReDraw(run, grid, canvas, controls, view.Offset);
    benchmark::DoNotOptimize(bitmap.Pixels.data());
    benchmark::ClobberMemory();
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReDraw)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A canvas that draws nothing: what the chart's own logic costs, calls
// included, apart from the rasterising.
class NullCanvas final : public Canvas {
 public:
  void SetPenColor(RgbColor) override {}
  void SetPenWidth(int32_t) override {}
  void SetBrushColor(RgbColor) override {}
  void SetBrushStyle(BrushMode) override {}
  void SetFontColor(RgbColor) override {}
  void FillRect(int32_t, int32_t, int32_t, int32_t) override {}
  void MoveTo(int32_t, int32_t) override {}
  void LineTo(int32_t, int32_t) override {}
  void TextOut(int32_t, int32_t, std::string_view) override {}
  int32_t Width() const override { return kWidth; }
  int32_t Height() const override { return kHeight; }
};

void BM_ReDrawNullCanvas(benchmark::State& state) {
  const BenchView view = ViewOf(state.range(0));
  state.SetLabel(kViewNames[state.range(0)]);
  const Run& run = ChartRun();
  const View& grid = StartView();
  NullCanvas canvas;
  const ViewSettings controls{view.Scale, false, true};
  for (auto _ : state) {
    ReDraw(run, grid, canvas, controls, view.Offset);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReDrawNullCanvas)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The three views with a calibration of range(1) points (0: none) spread
// along the run, its kilometres a few percent off the recorded distance:
// the grid's cost of the true kilometre.
void BM_ReDrawCalibrated(benchmark::State& state) {
  const BenchView view = ViewOf(state.range(0));
  const int64_t points = state.range(1);
  state.SetLabel(std::string(kViewNames[state.range(0)]) + "/" + std::to_string(points) + " points");
  const Run& run = ChartRun();
  View grid = StartView();
  if (points > 0) {
    std::vector<CalibrationPoint> list;
    Extended km = 40;
    const Extended step = run.LastDistance() / static_cast<Extended>(points - 1);
    for (int64_t i = 0; i < points; ++i) {
      list.push_back({step * static_cast<Extended>(i), km, 0});
      km += step * (i % 2 == 0 ? 1.02L : 1.03L) / 1000;
    }
    grid.TrueKm = std::make_shared<const Calibration>(std::move(list), true);
    grid.GridShift = 0;
  }
  Bitmap bitmap(kWidth, kHeight);
  RasterCanvas canvas(bitmap);
  const ViewSettings controls{view.Scale, false, true};
  ReDraw(run, grid, canvas, controls, view.Offset);
  for (auto _ : state) {
    ReDraw(run, grid, canvas, controls, view.Offset);
    benchmark::DoNotOptimize(bitmap.Pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReDrawCalibrated)
    ->ArgsProduct({{0, 1, 2}, {0, 2, 1000}})
    ->Unit(benchmark::kMicrosecond);

void BM_Floor(benchmark::State& state) {
  Bitmap bitmap(kWidth, kHeight);
  for (auto _ : state) {
    std::wmemset(reinterpret_cast<wchar_t*>(bitmap.Pixels.data()), static_cast<wchar_t>(0xFF000000u | clSilver),
                 bitmap.Pixels.size());
    benchmark::DoNotOptimize(bitmap.Pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond);

#ifdef LENTA_BENCH_PEER
void EnsureGuiApplication() {
  if (QGuiApplication::instance() != nullptr) return;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "lenta_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}

void BM_PeerReDraw(benchmark::State& state) {
  EnsureGuiApplication();
  const BenchView view = ViewOf(state.range(0));
  state.SetLabel(kViewNames[state.range(0)]);
  const Run& run = ChartRun();
  const View& grid = StartView();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainterCanvas canvas(image);
  const ViewSettings controls{view.Scale, false, true};
  for (auto _ : state) {
    ReDraw(run, grid, canvas, controls, view.Offset);
    benchmark::DoNotOptimize(image.constBits());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PeerReDraw)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace lenta

// ReDraw of generated runs of 18,000, 1,000,000 and 10,000,000 samples on
// the window's bitmap at the start, at 50 % and 90 % of the run and at its
// end, at scales 25 and 1000, and of the middle run made to step back once
// at its middle by 20 km. Each run is generated and loaded once per process,
// when a benchmark first needs it.
namespace lenta {
namespace {

constexpr int64_t kRunSamples[] = {18'000, 1'000'000, 10'000'000};
constexpr int32_t kSteppingBack = 3;  // the run index of the stepping-back run

std::shared_ptr<const Run> LoadGenerated(int64_t samples) {
  // One line a sample; the origin record makes the table one longer.
  return InstallRun(LoadRecordingBytes(example::GenerateRunLines(samples - 1, 2024)));
}

const Run& GeneratedRun(int32_t index) {
  static std::shared_ptr<const Run> runs[4];
  static bool made[4] = {};
  if (!made[index]) {
    if (index == kSteppingBack) {
      Run run;
      run.Samples = GeneratedRun(1).Samples;
      run.SampleCount = static_cast<int32_t>(run.Samples.size());
      const size_t middle = run.Samples.size() / 2;
      for (size_t i = middle; i < run.Samples.size(); ++i) run.Samples[i].Distance -= 20'000.0f;
      run.DistancesNonDecreasing = false;
      runs[index] = InstallRun(std::move(run));
    } else {
      runs[index] = LoadGenerated(kRunSamples[index]);
    }
    made[index] = true;
  }
  return *runs[index];
}

const char* const kRunNames[] = {"18k", "1M", "10M", "1M_back"};
const char* const kPositionNames[] = {"start", "50%", "90%", "end"};

void BM_ReDrawRun(benchmark::State& state) {
  const auto index = static_cast<int32_t>(state.range(0));
  const auto position = static_cast<int32_t>(state.range(1));
  const auto scale = static_cast<int32_t>(state.range(2));
  const Run& run = GeneratedRun(index);
  const float last = run.LastDistance();
  int32_t offset = 0;
  if (position == 1 || position == 2) {
    offset = -static_cast<int32_t>(static_cast<double>(last) * (position == 1 ? 0.5 : 0.9) / scale);
  } else if (position == 3) {
    offset = -ScrollRangeMax(last, scale, kWidth);
  }
  state.SetLabel(std::string(kRunNames[index]) + " " + kPositionNames[position] + " scale " + std::to_string(scale));
  Bitmap bitmap(kWidth, kHeight);
  RasterCanvas canvas(bitmap);
  const ViewSettings controls{scale, false, true};
  // The kilometre grid as a run is loaded before any KmInit: every label 0.
  const View view;
  ReDraw(run, view, canvas, controls, offset);
  for (auto _ : state) {
    ReDraw(run, view, canvas, controls, offset);
    benchmark::DoNotOptimize(bitmap.Pixels.data());
    benchmark::ClobberMemory();
  }
  // The samples whose columns lie on the chart.
  int64_t inView = 0;
  for (int32_t i = 1; i < run.SampleCount; ++i) {
    const double x = offset + static_cast<double>(run.Samples[static_cast<size_t>(i)].Distance) / scale;
    inView += x >= 0 && x < kWidth;
  }
  state.counters["in_view"] = static_cast<double>(inView);
}
BENCHMARK(BM_ReDrawRun)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3}, {25, 1000}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lenta
