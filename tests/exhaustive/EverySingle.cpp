// Checks PutShortestSingle against std::to_chars on every one of the 2^32
// bit patterns of a single. Too long for the test suite (about a minute on
// six cores); `make check-every-single` builds and runs it. The optional
// argument is the number of threads (all cores by default).
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "export/NumberText.h"

namespace {

constexpr uint64_t kPatterns = uint64_t{1} << 32;
constexpr uint64_t kShownDifferences = 20;

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  std::atomic<uint64_t> differences{0};
  std::mutex output;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      char expected[64];
      char actual[lenta::kNumberTextRoom];
      for (uint64_t bits = t; bits < kPatterns; bits += threads) {
        const float value = std::bit_cast<float>(static_cast<uint32_t>(bits));
        char* expectedEnd = std::to_chars(expected, expected + sizeof expected, value).ptr;
        char* actualEnd = lenta::PutShortestSingle(actual, value);
        const auto size = static_cast<size_t>(expectedEnd - expected);
        if (static_cast<size_t>(actualEnd - actual) == size && std::memcmp(expected, actual, size) == 0) continue;
        if (differences.fetch_add(1) < kShownDifferences) {
          std::lock_guard<std::mutex> lock(output);
          std::printf("0x%08x: to_chars \"%.*s\", PutShortestSingle \"%.*s\"\n", static_cast<unsigned>(bits),
                      static_cast<int>(size), expected, static_cast<int>(actualEnd - actual), actual);
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::printf("%llu of %llu singles differ from std::to_chars\n", static_cast<unsigned long long>(differences.load()),
              static_cast<unsigned long long>(kPatterns));
  return differences.load() == 0 ? 0 : 1;
}
