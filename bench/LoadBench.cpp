// The loader on generated recordings, on 1, 2, 4 and all the threads this
// process may use (argument 1, 0 for all), beside the floor of reading the
// same file: mapped, and every line end found with memchr, on as many
// threads. The files are written into a temporary folder on first use.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

#include "data/Loader.h"
#include "data/Processors.h"
#include "data/WorkerPool.h"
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

// The least any loader must do: open the file, map it, and find every line
// end, its parts on `threads` threads at once.
int64_t CountLines(const std::string& path, int threads) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  struct stat info {};
  if (::fstat(fd, &info) != 0) std::abort();
  const size_t size = static_cast<size_t>(info.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) std::abort();
  const char* bytes = static_cast<const char*>(map);
  lenta::WorkerPool pool(threads);
  const size_t parts = static_cast<size_t>(pool.Threads());
  std::vector<int64_t> counts(parts);
  pool.Run(parts, [&](size_t k) {
    const char* p = bytes + size / parts * k;
    const char* end = k + 1 == parts ? bytes + size : bytes + size / parts * (k + 1);
    int64_t lines = 0;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
      ++lines;
      ++p;
    }
    counts[k] = lines;
  });
  ::munmap(map, size);
  ::close(fd);
  int64_t lines = 0;
  for (const int64_t n : counts) lines += n;
  return lines;
}

int ThreadsOf(const benchmark::State& state) {
  return state.range(1) > 0 ? static_cast<int>(state.range(1)) : lenta::UsableProcessors();
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void SetThroughput(benchmark::State& state, const GeneratedFile& file) {
  state.SetBytesProcessed(state.iterations() * file.Bytes);
  state.SetItemsProcessed(state.iterations() * file.Lines);
  state.counters["MB"] = static_cast<double>(file.Bytes) / 1e6;
  state.counters["threads"] = ThreadsOf(state);
}

void BM_LoadFloor(benchmark::State& state) {
  const GeneratedFile& file = Files().Get(state.range(0));
  const int threads = ThreadsOf(state);
  for (auto _ : state) benchmark::DoNotOptimize(CountLines(file.Path, threads));
  SetThroughput(state, file);
}

void BM_LoadRecordingFile(benchmark::State& state) {
  const GeneratedFile& file = Files().Get(state.range(0));
  const int threads = ThreadsOf(state);
  using Clock = std::chrono::steady_clock;
  Clock::duration loading{};
  for (auto _ : state) {
    auto start = Clock::now();
    lenta::Run run = lenta::LoadRecordingFile(file.Path, threads);
    benchmark::DoNotOptimize(run.Samples.data());
    loading += Clock::now() - start;
  }
  // The floor on as many threads over as many rounds, so that the ratio
  // compares like with like.
  const int64_t rounds = std::max<int64_t>(3, std::min<int64_t>(state.iterations(), 200));
  auto start = Clock::now();
  for (int64_t i = 0; i < rounds; ++i) benchmark::DoNotOptimize(CountLines(file.Path, threads));
  const double floorPerRound = Seconds(Clock::now() - start) / static_cast<double>(rounds);
  const double loadPerRound = Seconds(loading) / static_cast<double>(state.iterations());
  SetThroughput(state, file);
  // Throughput as a share of the floor's: 1 would be as fast as finding
  // the lines.
  state.counters["vs_floor"] = floorPerRound / loadPerRound;
}

// Lines, and threads (0: all the processors this process may use).
void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({18'000, 1});
  for (const int64_t lines : {1'000'000, 10'000'000})
    for (const int64_t threads : {1, 2, 4, 0}) b->Args({lines, threads});
  b->ArgNames({"lines", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_LoadFloor)->Apply(Sizes);
BENCHMARK(BM_LoadRecordingFile)->Apply(Sizes);

}  // namespace
