// A calibration file's places resolved in a generated run of 80,000
// samples (about 22 hours, across midnight once): the same rows once as
// times of day and once as the recorded distances they resolve to, from
// 1,000 to 50,000 rows; and a file of 400,000 rows of one time near the
// run's end, which is refused for the place it gives twice.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "analysis/CalibrationFile.h"
#include "analysis/Measure.h"
#include "data/Error.h"
#include "data/Loader.h"
#include "data/TimeText.h"
#include "examples/RunGenerator.h"

namespace lenta {
namespace {

constexpr int64_t kRunSamples = 80'000;
constexpr int64_t kRepeatedRows = 400'000;

const Run& TheRun() {
  static const std::shared_ptr<const Run> run =
      InstallRun(LoadRecordingBytes(example::GenerateRunLines(kRunSamples - 1, 2024)));
  return *run;
}

// Up to `rows` places spread along the run as times of day: each the first
// sample of its second, moving on from the one before so that their
// distances rise, at a true kilometre 1 % beyond the recorded one.
CalibrationTable TimeTable(int64_t rows) {
  const Run& run = TheRun();
  const int32_t count = run.SampleCount;
  const int64_t every = std::max<int64_t>(1, (count - 1) / rows);
  CalibrationTable table;
  table.Kind = PlaceKind::Time;
  int64_t lastTime = -1;
  float lastDistance = -1;
  for (int64_t i = 1; i < count && static_cast<int64_t>(table.Entries.size()) < rows; i += every) {
    auto at = [&](int64_t n) { return SecondsOfDay(run.Samples[static_cast<size_t>(n)]); };
    int64_t first = i;
    while (first > 1 && at(first - 1) == at(i)) --first;
    const TSample& s = run.Samples[static_cast<size_t>(first)];
    if (SecondsOfDay(s) == lastTime || !(s.Distance > lastDistance)) continue;
    lastTime = SecondsOfDay(s);
    lastDistance = s.Distance;
    CalibrationEntry entry;
    entry.Kind = PlaceKind::Time;
    entry.SecondsOfDay = static_cast<int32_t>(lastTime % 86'400);
    entry.Km = static_cast<Extended>(s.Distance) * 1.01L / 1000;
    entry.Line = static_cast<int64_t>(table.Entries.size()) + 2;
    table.Entries.push_back(entry);
  }
  return table;
}

void BM_CalibrationByTime(benchmark::State& state) {
  const CalibrationTable table = TimeTable(state.range(0));
  state.counters["rows"] = static_cast<double>(table.Entries.size());
  for (auto _ : state) benchmark::DoNotOptimize(CalibrationOf(table, TheRun(), true));
}
BENCHMARK(BM_CalibrationByTime)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

void BM_CalibrationByDistance(benchmark::State& state) {
  const CalibrationTable table = AsDistances(TimeTable(state.range(0)), TheRun());
  state.counters["rows"] = static_cast<double>(table.Entries.size());
  for (auto _ : state) benchmark::DoNotOptimize(CalibrationOf(table, TheRun(), true));
}
BENCHMARK(BM_CalibrationByDistance)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// The whole file's text read and resolved, as --calibration takes it.
void BM_CalibrationFileOfOneTimeRepeated(benchmark::State& state) {
  const Run& run = TheRun();
  const TSample& late = run.Samples[static_cast<size_t>(run.SampleCount - 100)];
  std::string text = "time,km\n";
  const std::string time = TimeText(late);
  for (int64_t n = 0; n < kRepeatedRows; ++n) text += time + "," + std::to_string(n) + "\n";
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(CalibrationOf(ParseCalibration(text), run, true));
      state.SkipWithError("not refused");
    } catch (const Error& e) {
      benchmark::DoNotOptimize(e.Line());
    }
  }
}
BENCHMARK(BM_CalibrationFileOfOneTimeRepeated)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lenta
