#include "export/CsvFile.h"

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace lenta
