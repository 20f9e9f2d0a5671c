// The summary of a generated two-hour run (its text in memory) beside the
// load and the events alone, so that the cost of the digest and of the
// figures shows; that of a file of two million lines on one thread and on
// several; and SHA-256 on its own, on the SHA instructions and in plain C++.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "analysis/RunSummary.h"
#include "data/Loader.h"
#include "data/Sha256.h"
#include "examples/RunGenerator.h"

namespace {

const std::string& TwoHourRun() {
  static const std::string text = [] {
    std::string t;
    lenta::example::RunGenerator generator(11);
    while (generator.Elapsed() < 2 * 3600 || !generator.SecondDone()) generator.AppendLine(t);
    return t;
  }();
  return text;
}

void BM_LoadAndEventsTwoHourRun(benchmark::State& state) {
  for (auto _ : state) {
    const lenta::Run run = lenta::LoadRecordingBytes(TwoHourRun());
    const std::vector<lenta::Event> events = lenta::FindEvents(run.Samples, {});
    benchmark::DoNotOptimize(events.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TwoHourRun().size()));
}
BENCHMARK(BM_LoadAndEventsTwoHourRun)->Unit(benchmark::kMicrosecond);

void BM_SummarizeTwoHourRun(benchmark::State& state) {
  for (auto _ : state) {
    const lenta::RunSummary summary = lenta::SummarizeRecordingBytes(TwoHourRun(), {});
    benchmark::DoNotOptimize(&summary);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TwoHourRun().size()));
}
BENCHMARK(BM_SummarizeTwoHourRun)->Unit(benchmark::kMicrosecond);

// The summary of a file of range(0) lines on range(1) threads: loaded on
// all but one while that one takes the digest, then its events and
// statistics on all.
void BM_SummarizeFileOnThreads(benchmark::State& state) {
  // Written once, and removed when the benchmarks end.
  struct File {
    std::string Path = std::filesystem::temp_directory_path() / "lenta-summary-bench.txt";
    File() { std::ofstream(Path, std::ios::binary) << lenta::example::GenerateRunLines(2'000'000, 5); }
    ~File() { std::filesystem::remove(Path); }
  };
  static const File file;
  const std::string& path = file.Path;
  const int threads = static_cast<int>(state.range(0));
  const auto settingsOf = [](const lenta::Run&) { return lenta::EventSettings{}; };
  for (auto _ : state) {
    const lenta::RunSummary summary = lenta::SummarizeRecordingFileWith(path, settingsOf, threads);
    benchmark::DoNotOptimize(&summary);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_SummarizeFileOnThreads)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha256TwoHourRun(benchmark::State& state) {
  const auto engine = static_cast<lenta::Sha256::Engine>(state.range(0));
  for (auto _ : state) {
    lenta::Sha256 hash(engine);
    hash.Add(TwoHourRun());
    benchmark::DoNotOptimize(hash.Finish());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TwoHourRun().size()));
  state.SetLabel(engine == lenta::Sha256::Engine::Best ? "best" : "portable");
}
BENCHMARK(BM_Sha256TwoHourRun)
    ->Arg(static_cast<int>(lenta::Sha256::Engine::Best))
    ->Arg(static_cast<int>(lenta::Sha256::Engine::Portable))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
