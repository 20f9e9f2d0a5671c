#include "export/CsvFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <fstream>
#include <sstream>
#include <string>

#include "examples/RunGenerator.h"

namespace lenta {
namespace {

std::string Csv(const lenta::Run& run, CsvNumbers numbers, size_t* chunks = nullptr) {
  std::string text;
  WriteCsv(run, [&](std::string_view part) {
    text.append(part);
    if (chunks != nullptr) ++*chunks;
  }, numbers);
  return text;
}

// The export's own number text gives the bytes std::to_chars gives, on the
// example run and on a long generated one (its chunks included).
TEST(CsvFile, SameBytesAsWithToChars) {
  std::ifstream in(std::string(LENTA_SOURCE_DIR) + "/examples/run.txt", std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream example;
  example << in.rdbuf();
  for (const std::string& recording : {example.str(), example::GenerateRunLines(200'000, 3)}) {
    const lenta::Run run = LoadRecordingBytes(recording);
    size_t chunks = 0;
    const std::string fast = Csv(run, CsvNumbers::Fast, &chunks);
    EXPECT_EQ(fast, Csv(run, CsvNumbers::StdToChars));
    EXPECT_EQ(std::count(fast.begin(), fast.end(), '\n'), run.SampleCount);
    if (run.SampleCount > 100'000) {
      EXPECT_GT(chunks, 1u);
    }
  }
}

// The rows written in blocks on several threads: the same bytes on every
// thread count, the blocks' borders anywhere in the last block, and the
// sink never called twice at once.
TEST(CsvFile, SameBytesOnEveryThreadCount) {
  for (const int64_t lines : {int64_t{3}, int64_t{8193}, int64_t{70'001}}) {
    const lenta::Run run = LoadRecordingBytes(example::GenerateRunLines(lines, 7));
    const std::string one = Csv(run, CsvNumbers::Fast);
    for (int threads = 1; threads <= 16; ++threads) {
      std::string text;
      std::atomic<int> inside{0};
      bool overlapped = false;
      WriteCsv(run, [&](std::string_view part) {
        overlapped = overlapped || ++inside > 1;
        text.append(part);
        --inside;
      }, threads);
      EXPECT_FALSE(overlapped) << threads << " threads";
      EXPECT_EQ(text, one) << lines << " lines, " << threads << " threads";
    }
  }
}

// A failing sink stops the export with its error.
TEST(CsvFile, AFailingSinkStopsTheExport) {
  const lenta::Run run = LoadRecordingBytes(example::GenerateRunLines(100'000, 7));
  int calls = 0;
  EXPECT_THROW(WriteCsv(run, [&](std::string_view) {
    if (++calls == 3) throw std::runtime_error("disk full");
  }, 4), std::runtime_error);
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace lenta
