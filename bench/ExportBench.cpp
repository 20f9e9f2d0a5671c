// The CSV export of generated runs into a file, as `lenta-cli export -o`
// writes it, on 1, 2, 4 and all the threads this process may use, beside
// the floor of writing the same bytes with fwrite. The runs are decoded
// once, before the first round. The files go to a folder
// in memory (/dev/shm) where there is one, so that the disk, shared with
// whatever else the machine does, stays out of the times.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "data/Loader.h"
#include "data/Processors.h"
#include "examples/RunGenerator.h"
#include "export/CsvFile.h"
#include "export/OutputFile.h"

namespace {

namespace fs = std::filesystem;

// The block size of the floor's writes: the size of the chunks WriteCsv
// hands on.
constexpr size_t kFloorBlock = 1 << 18;
constexpr const char* kMemoryFolder = "/dev/shm";

struct DecodedRun {
  lenta::Run Run;
  std::string Csv;  // what the export writes, for the floor
};

class Runs {
 public:
  ~Runs() {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  const DecodedRun& Get(int64_t lines) {
    auto it = runs_.find(lines);
    if (it != runs_.end()) return it->second;
    DecodedRun run;
    run.Run = lenta::LoadRecordingBytes(lenta::example::GenerateRunLines(lines, 1), lenta::MaxSamples(),
                                        lenta::UsableProcessors());
    lenta::WriteCsv(run.Run, [&run](std::string_view bytes) { run.Csv.append(bytes); });
    return runs_.emplace(lines, std::move(run)).first->second;
  }

  const std::string& Output() {
    if (dir_.empty()) {
      const fs::path base = fs::is_directory(kMemoryFolder) ? fs::path(kMemoryFolder) : fs::temp_directory_path();
      std::string pattern = (base / "lenta-export-bench-XXXXXX").string();
      if (!mkdtemp(pattern.data())) std::abort();
      dir_ = pattern;
      output_ = (dir_ / "run.csv").string();
    }
    return output_;
  }

 private:
  fs::path dir_;
  std::string output_;
  std::map<int64_t, DecodedRun> runs_;
};

Runs& TheRuns() {
  static Runs runs;
  return runs;
}

// The least any export must do: write its bytes to the file.
void WriteFloor(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  for (size_t at = 0; at < bytes.size(); at += kFloorBlock) {
    const size_t n = std::min(kFloorBlock, bytes.size() - at);
    if (std::fwrite(bytes.data() + at, 1, n, file) != n) std::abort();
  }
  if (std::fclose(file) != 0) std::abort();
}

// Writes the CSV of `run` to `path` on `threads` threads, or on one with
// std::to_chars for every number when `threads` is 0.
void Export(const lenta::Run& run, const std::string& path, int threads) {
  lenta::OutputFile file(path);
  const auto sink = [&file](std::string_view bytes) { file.Write(bytes); };
  if (threads == 0) {
    lenta::WriteCsv(run, sink, lenta::CsvNumbers::StdToChars);
  } else {
    lenta::WriteCsv(run, sink, threads);
  }
  file.Commit();
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void SetThroughput(benchmark::State& state, const DecodedRun& run) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(run.Csv.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(run.Run.Samples.size() - 1));
  state.counters["MB"] = static_cast<double>(run.Csv.size()) / 1e6;
}

void BM_ExportFloor(benchmark::State& state) {
  const DecodedRun& run = TheRuns().Get(state.range(0));
  const std::string& path = TheRuns().Output();
  for (auto _ : state) WriteFloor(path, run.Csv);
  SetThroughput(state, run);
}

// Exports with `threads` threads (0: the writer as it was before the
// export had number writers of its own, std::to_chars for every number, on
// one thread; the same bytes).
void ExportAgainstTheFloor(benchmark::State& state, int threads) {
  const DecodedRun& run = TheRuns().Get(state.range(0));
  const std::string& path = TheRuns().Output();
  using Clock = std::chrono::steady_clock;
  Clock::duration exporting{};
  for (auto _ : state) {
    auto start = Clock::now();
    Export(run.Run, path, threads);
    exporting += Clock::now() - start;
  }
  // The floor over as many rounds, so that the ratio compares like with like.
  const int64_t rounds = std::max<int64_t>(3, std::min<int64_t>(state.iterations(), 50));
  auto start = Clock::now();
  for (int64_t i = 0; i < rounds; ++i) WriteFloor(path, run.Csv);
  const double floorPerRound = Seconds(Clock::now() - start) / static_cast<double>(rounds);
  const double exportPerRound = Seconds(exporting) / static_cast<double>(state.iterations());
  SetThroughput(state, run);
  // Throughput as a share of the floor's: 1 would be as fast as fwrite.
  state.counters["vs_floor"] = floorPerRound / exportPerRound;
}

// Argument 1: the threads, 0 for all the processors this process may use.
void BM_ExportCsv(benchmark::State& state) {
  const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1)) : lenta::UsableProcessors();
  state.counters["threads"] = threads;
  ExportAgainstTheFloor(state, threads);
}

void BM_ExportCsvWithToChars(benchmark::State& state) {
  state.SetLabel("std::to_chars (before)");
  ExportAgainstTheFloor(state, 0);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({18'000, 1});
  for (const int64_t rows : {1'000'000, 10'000'000})
    for (const int64_t threads : {1, 2, 4, 0}) b->Args({rows, threads});
  b->ArgNames({"rows", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ExportFloor)->Arg(18'000)->Arg(1'000'000)->Arg(10'000'000)->ArgName("rows")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv)->Apply(Sizes);
BENCHMARK(BM_ExportCsvWithToChars)->Arg(18'000)->Arg(1'000'000)->ArgName("rows")->Unit(benchmark::kMillisecond);

}  // namespace
