// The loader on generated recordings, beside the floor of reading the same
// file: read() in blocks of the loader's size and count its lines with
// memchr. The files are written into a temporary folder on first use.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "data/LineReader.h"
#include "data/Loader.h"
#include "examples/RunGenerator.h"

namespace {

namespace fs = std::filesystem;

struct GeneratedFile {
  std::string Path;
  int64_t Bytes = 0;
  int64_t Lines = 0;
};

class GeneratedFiles {
 public:
  ~GeneratedFiles() {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  const GeneratedFile& Get(int64_t lines) {
    auto it = files_.find(lines);
    if (it != files_.end()) return it->second;
    if (dir_.empty()) {
      std::string pattern = (fs::temp_directory_path() / "lenta-load-bench-XXXXXX").string();
      if (!mkdtemp(pattern.data())) std::abort();
      dir_ = pattern;
    }
    GeneratedFile file;
    file.Path = (dir_ / ("run-" + std::to_string(lines) + ".txt")).string();
    const std::string text = lenta::example::GenerateRunLines(lines, 1);
    std::ofstream(file.Path, std::ios::binary) << text;
    file.Bytes = static_cast<int64_t>(text.size());
    file.Lines = lines;
    return files_.emplace(lines, file).first->second;
  }

 private:
  fs::path dir_;
  std::map<int64_t, GeneratedFile> files_;
};

GeneratedFiles& Files() {
  static GeneratedFiles files;
  return files;
}

// The least any loader must do: open, read every block, find every line end.
int64_t CountLines(const std::string& path) {
  static std::vector<char> block(lenta::LineReader::kDefaultBlockSize);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  int64_t lines = 0;
  for (;;) {
    ssize_t n = ::read(fd, block.data(), block.size());
    if (n <= 0) break;
    const char* p = block.data();
    const char* end = p + n;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
      ++lines;
      ++p;
    }
  }
  ::close(fd);
  return lines;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void SetThroughput(benchmark::State& state, const GeneratedFile& file) {
  state.SetBytesProcessed(state.iterations() * file.Bytes);
  state.SetItemsProcessed(state.iterations() * file.Lines);
}

void BM_LoadFloor(benchmark::State& state) {
  const GeneratedFile& file = Files().Get(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(CountLines(file.Path));
  SetThroughput(state, file);
}

void BM_LoadRecordingFile(benchmark::State& state) {
  const GeneratedFile& file = Files().Get(state.range(0));
  using Clock = std::chrono::steady_clock;
  Clock::duration loading{};
  for (auto _ : state) {
    auto start = Clock::now();
    lenta::Run run = lenta::LoadRecordingFile(file.Path);
    benchmark::DoNotOptimize(run.Samples.data());
    loading += Clock::now() - start;
  }
  // The floor over as many rounds, so that the ratio compares like with like.
  const int64_t rounds = std::max<int64_t>(3, std::min<int64_t>(state.iterations(), 200));
  auto start = Clock::now();
  for (int64_t i = 0; i < rounds; ++i) benchmark::DoNotOptimize(CountLines(file.Path));
  const double floorPerRound = Seconds(Clock::now() - start) / static_cast<double>(rounds);
  const double loadPerRound = Seconds(loading) / static_cast<double>(state.iterations());
  SetThroughput(state, file);
  // Throughput as a share of the floor's: 1 would be as fast as reading.
  state.counters["vs_floor"] = floorPerRound / loadPerRound;
  state.counters["MB"] = static_cast<double>(file.Bytes) / 1e6;
}

BENCHMARK(BM_LoadFloor)->Arg(18'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRecordingFile)->Arg(18'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
