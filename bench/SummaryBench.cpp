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
  lenta::Sha256 hash;
  for (auto _ : state) {
    hash.Add(TwoHourRun());
    benchmark::DoNotOptimize(hash.Finish());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TwoHourRun().size()));
}
BENCHMARK(BM_Sha256TwoHourRun)->Unit(benchmark::kMicrosecond);

// The digest of a large recording's bytes, fed in the pieces the digesting
// load reads.
void BM_Sha256Of256MiB(benchmark::State& state) {
  constexpr size_t kBytes = size_t{256} << 20;
  constexpr size_t kPiece = size_t{1} << 20;
  std::string bytes(kBytes, '\0');
  for (size_t i = 0; i < kBytes; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 24);
  lenta::Sha256 hash;
  for (auto _ : state) {
    for (size_t at = 0; at < kBytes; at += kPiece) hash.Add(std::string_view(bytes).substr(at, kPiece));
    benchmark::DoNotOptimize(hash.Finish());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_Sha256Of256MiB)->Unit(benchmark::kMillisecond);

}  // namespace
