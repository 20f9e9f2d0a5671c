// The CSV export of generated runs into a file, as `lenta-cli export -o`
// writes it, beside the floor of writing the same bytes with fwrite. The
// runs are decoded once, before the first round. The files go to a folder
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
    run.Run = lenta::LoadRecordingBytes(lenta::example::GenerateRunLines(lines, 1));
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

void Export(const lenta::Run& run, const std::string& path, lenta::CsvNumbers numbers) {
  lenta::OutputFile file(path);
  lenta::WriteCsv(run, [&file](std::string_view bytes) { file.Write(bytes); }, numbers);
  file.Commit();
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void SetThroughput(benchmark::State& state, const DecodedRun& run) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(run.Csv.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(run.Run.Samples.size() - 1));
}

void BM_ExportFloor(benchmark::State& state) {
  const DecodedRun& run = TheRuns().Get(state.range(0));
  const std::string& path = TheRuns().Output();
  for (auto _ : state) WriteFloor(path, run.Csv);
  SetThroughput(state, run);
}

// Argument 1 picks the writer: 0 the export's own number writers, 1 the
// writer as it was before them, std::to_chars for every number (the same
// bytes).
void BM_ExportCsv(benchmark::State& state) {
  const DecodedRun& run = TheRuns().Get(state.range(0));
  const std::string& path = TheRuns().Output();
  const auto numbers = state.range(1) == 0 ? lenta::CsvNumbers::Fast : lenta::CsvNumbers::StdToChars;
  state.SetLabel(state.range(1) == 0 ? "number writers" : "std::to_chars (before)");
  using Clock = std::chrono::steady_clock;
  Clock::duration exporting{};
  for (auto _ : state) {
    auto start = Clock::now();
    Export(run.Run, path, numbers);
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
  state.counters["MB"] = static_cast<double>(run.Csv.size()) / 1e6;
}

BENCHMARK(BM_ExportFloor)->Arg(18'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv)->ArgsProduct({{18'000, 1'000'000}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
