// Two generated runs of 1,000,000 samples: ReDraw alone and ReDraw with the
// other run's speed trace laid over it, at scales 25 and 1000, at the start
// of the run, at 50 % and at 90 %; and the table of lenta-cli compare of the
// two at a 0.1 km step.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "analysis/Compare.h"
#include "chart/ComparisonTrace.h"
#include "chart/RasterCanvas.h"
#include "chart/ReDraw.h"
#include "data/Loader.h"
#include "examples/RunGenerator.h"

namespace lenta {
namespace {

constexpr int64_t kCompareSamples = 1'000'000;
constexpr int32_t kChartW = 985;
constexpr int32_t kChartH = 601;
// The other run starts half a kilometre further along the line, so that its
// alignment is a true mapping and not the same distances.
const KmCounting kMainKm{0, true, nullptr};
const KmCounting kOtherKm{0.5, true, nullptr};

const Run& MainRun() {
  static const std::shared_ptr<const Run> run =
      InstallRun(LoadRecordingBytes(example::GenerateRunLines(kCompareSamples - 1, 2024)));
  return *run;
}
const Run& OtherRun() {
  static const std::shared_ptr<const Run> run =
      InstallRun(LoadRecordingBytes(example::GenerateRunLines(kCompareSamples - 1, 7)));
  return *run;
}
const Run& AlignedRun() {
  static const Run aligned = AlignToMain(OtherRun(), kOtherKm, kMainKm);
  return aligned;
}

const char* const kPositions[] = {"start", "50%", "90%"};

void RedrawCompared(benchmark::State& state, bool withComparison) {
  const auto position = static_cast<int32_t>(state.range(0));
  const auto scale = static_cast<int32_t>(state.range(1));
  const Run& run = MainRun();
  const Run& other = AlignedRun();
  const double share = position == 0 ? 0 : position == 1 ? 0.5 : 0.9;
  const auto offset = static_cast<int32_t>(-static_cast<double>(run.LastDistance()) * share / scale);
  state.SetLabel(std::string(kPositions[position]) + " scale " + std::to_string(scale));
  Bitmap bitmap(kChartW, kChartH);
  RasterCanvas canvas(bitmap);
  const ViewSettings controls{scale, false, true};
  const View view;
  for (auto _ : state) {
    ReDraw(run, view, canvas, controls, offset);
    if (withComparison) DrawComparisonTrace(other, canvas, scale, offset);
    benchmark::DoNotOptimize(bitmap.Pixels.data());
    benchmark::ClobberMemory();
  }
}

void BM_ReDrawAlone(benchmark::State& state) { RedrawCompared(state, false); }
void BM_ReDrawWithComparison(benchmark::State& state) { RedrawCompared(state, true); }
BENCHMARK(BM_ReDrawAlone)->ArgsProduct({{0, 1, 2}, {25, 1000}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReDrawWithComparison)->ArgsProduct({{0, 1, 2}, {25, 1000}})->Unit(benchmark::kMicrosecond);

// Once a comparison run is chosen: its samples put on the main run's distances.
void BM_AlignToMain(benchmark::State& state) {
  const Run& other = OtherRun();
  for (auto _ : state) benchmark::DoNotOptimize(AlignToMain(other, kOtherKm, kMainKm).SampleCount);
}
BENCHMARK(BM_AlignToMain)->Unit(benchmark::kMillisecond);

// One run's first passages, half of what the table costs before its rows.
void BM_PassageTable(benchmark::State& state) {
  const Run& main = MainRun();
  for (auto _ : state) {
    const PassageTable table(main, kMainKm);
    benchmark::DoNotOptimize(&table);
  }
}
BENCHMARK(BM_PassageTable)->Unit(benchmark::kMillisecond);

// The whole table, both runs' passages included.
void BM_CompareRuns(benchmark::State& state) {
  const Run& main = MainRun();
  const Run& other = OtherRun();
  size_t rows = 0;
  for (auto _ : state) {
    const std::vector<CompareRow> table = CompareRuns(main, other, {kMainKm, kOtherKm, 0.1});
    rows = table.size();
    benchmark::DoNotOptimize(table.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CompareRuns)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lenta
