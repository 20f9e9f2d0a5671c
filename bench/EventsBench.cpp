// The events of a generated run of a million samples against a limits
// table of a thousand rows, on one thread and on several, beside the
// loader's time for the same run (its text in memory), so that the two can
// be compared.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/Events.h"
#include "analysis/Limits.h"
#include "analysis/RunStatistics.h"
#include "data/Loader.h"
#include "examples/RunGenerator.h"

namespace {

constexpr int32_t kSamples = 1'000'000;
constexpr int kLimitRows = 1000;

struct BenchRun {
  std::string Text;
  lenta::Run Run;
};

// Lines are written until the run holds kSamples samples: repeated lines of
// a second add none.
const BenchRun& MillionSampleRun() {
  static const BenchRun run = [] {
    BenchRun r;
    lenta::example::RunGenerator generator(7);
    int64_t seconds = 0;
    // The first line only sets the seconds of the start.
    while (seconds <= kSamples) {
      generator.AppendLine(r.Text);
      if (generator.SecondDone()) ++seconds;
    }
    r.Run = lenta::LoadRecordingBytes(r.Text);
    if (r.Run.SampleCount < kSamples + 1) std::abort();
    return r;
  }();
  return run;
}

// Rows of 0.5 to 20 km spread over the run's length, overlapping, one in
// four for a single colour.
std::vector<lenta::LimitRow> LimitRows(double lengthKm) {
  std::vector<lenta::LimitRow> rows;
  uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / static_cast<double>(uint64_t{1} << 53);
  };
  for (int i = 0; i < kLimitRows; ++i) {
    const double from = next() * lengthKm, length = 0.5 + next() * 19.5;
    const auto colour = i % 4 == 0 ? static_cast<lenta::IndicationColour>(1 + i / 4 % 4) : lenta::IndicationColour::None;
    rows.push_back({from, from + length, 40 + 10 * static_cast<double>(i % 9), colour});
  }
  return rows;
}

void BM_EventsMillionSamples(benchmark::State& state) {
  const lenta::Run& run = MillionSampleRun().Run;
  const lenta::SpeedLimits limits(LimitRows(run.Samples.back().Distance / 1000.0));
  lenta::EventSettings settings;
  settings.Limits = &limits;
  size_t events = 0;
  for (auto _ : state) {
    const std::vector<lenta::Event> found = lenta::FindEvents(run.Samples, settings);
    events = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["events"] = static_cast<double>(events);
  state.SetItemsProcessed(state.iterations() * (run.SampleCount - 1));
}
BENCHMARK(BM_EventsMillionSamples)->Unit(benchmark::kMillisecond);

// The same on range(0) threads, the parts joined at their borders; and the
// statistics of the run on as many, as info takes them after the events.
void BM_EventsMillionSamplesOnThreads(benchmark::State& state) {
  const lenta::Run& run = MillionSampleRun().Run;
  const lenta::SpeedLimits limits(LimitRows(run.Samples.back().Distance / 1000.0));
  lenta::EventSettings settings;
  settings.Limits = &limits;
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const std::vector<lenta::Event> found = lenta::FindEvents(run.Samples, settings, threads);
    benchmark::DoNotOptimize(found.data());
  }
  state.SetItemsProcessed(state.iterations() * (run.SampleCount - 1));
}
BENCHMARK(BM_EventsMillionSamplesOnThreads)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StatisticsMillionSamplesOnThreads(benchmark::State& state) {
  const lenta::Run& run = MillionSampleRun().Run;
  const std::vector<lenta::Event> events = lenta::FindEvents(run.Samples, {});
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const lenta::RunStatistics stats = lenta::StatisticsOf(run.Samples, events, threads);
    benchmark::DoNotOptimize(&stats);
  }
  state.SetItemsProcessed(state.iterations() * (run.SampleCount - 1));
}
BENCHMARK(BM_StatisticsMillionSamplesOnThreads)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the kilometres of a calibration of range(0) points (0: none)
// spread along the run, a few percent off the recorded distance, so that
// the limits are looked up by the true kilometre.
std::shared_ptr<const lenta::Calibration> CalibrationAlong(float length, int64_t points) {
  std::vector<lenta::CalibrationPoint> list;
  lenta::Extended km = 40;
  const lenta::Extended step = length / static_cast<lenta::Extended>(points - 1);
  for (int64_t i = 0; i < points; ++i) {
    list.push_back({step * static_cast<lenta::Extended>(i), km, 0});
    km += step * (i % 2 == 0 ? 1.02L : 1.03L) / 1000;
  }
  return std::make_shared<const lenta::Calibration>(std::move(list), true);
}

void BM_EventsMillionSamplesCalibrated(benchmark::State& state) {
  const lenta::Run& run = MillionSampleRun().Run;
  const lenta::SpeedLimits limits(LimitRows(run.Samples.back().Distance / 1000.0 + 40));
  lenta::EventSettings settings;
  settings.Limits = &limits;
  settings.Km.StartKm = 40;
  if (state.range(0) > 0) settings.Km.TrueKm = CalibrationAlong(run.Samples.back().Distance, state.range(0));
  for (auto _ : state) {
    const std::vector<lenta::Event> found = lenta::FindEvents(run.Samples, settings);
    benchmark::DoNotOptimize(found.data());
  }
  state.SetItemsProcessed(state.iterations() * (run.SampleCount - 1));
}
BENCHMARK(BM_EventsMillionSamplesCalibrated)->Arg(0)->Arg(2)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LimitsTableOfAThousandRows(benchmark::State& state) {
  const std::vector<lenta::LimitRow> rows = LimitRows(20000);
  for (auto _ : state) {
    const lenta::SpeedLimits limits(rows);
    benchmark::DoNotOptimize(&limits);
  }
}
BENCHMARK(BM_LimitsTableOfAThousandRows)->Unit(benchmark::kMillisecond);

// The loader on the same text, for the ratio of the two.
void BM_LoadMillionSamplesFromMemory(benchmark::State& state) {
  const std::string& text = MillionSampleRun().Text;
  for (auto _ : state) {
    const lenta::Run run = lenta::LoadRecordingBytes(text);
    benchmark::DoNotOptimize(run.Samples.data());
  }
  state.SetItemsProcessed(state.iterations() * (MillionSampleRun().Run.SampleCount - 1));
}
BENCHMARK(BM_LoadMillionSamplesFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace
