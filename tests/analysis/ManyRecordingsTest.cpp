#include "analysis/ManyRecordings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace lenta {
namespace {

// Recordings that finish in the reverse of their order, some failing: the
// outcomes come in the order of the files whatever the jobs, each read with
// the one reading, and the jobs left over go to the loads.
TEST(ManyRecordingsTest, OutcomesComeInTheOrderOfTheFilesWhateverTheJobs) {
  const std::vector<std::string> recordings{"a", "fails", "c", "memory", "e", "f"};
  Reading reading;
  reading.SetSeconds(ReadingField::StopMin, 300, {Origin::Kind::Keyword, "stop_min", 0});
  for (const int jobs : {1, 2, 3, 6, 16}) {
    SCOPED_TRACE(jobs);
    std::atomic<int> loadThreads = 0;
    const RowsOfRecording rowsOf = [&](std::string& out, const std::string& path, const Reading& used, int threads) {
      loadThreads = threads;
      std::this_thread::sleep_for(std::chrono::milliseconds(path == "a" ? 20 : 1));
      if (path == "fails") throw Error(ErrorKind::InOut, "File not found");
      if (path == "memory") throw std::bad_alloc();
      out = path + ":" + std::to_string(used.Thresholds.StopMinSeconds) + "\n";
    };
    std::string rows, failures;
    ReadManyRecordings(
        recordings, reading, jobs, rowsOf,
        [&](std::size_t i, const std::string& text) { rows += std::to_string(i) + " " + text; },
        [&](std::size_t i, const Error& e) { failures += std::to_string(i) + " " + e.Message() + "\n"; });
    EXPECT_EQ(rows, "0 a:300\n2 c:300\n4 e:300\n5 f:300\n");
    EXPECT_EQ(failures, "1 File not found\n3 Out of memory\n");
    EXPECT_EQ(loadThreads, jobs > 6 ? jobs / 6 : 1);
  }
}

TEST(ManyRecordingsTest, NoRecordingsReadNothing) {
  bool called = false;
  ReadManyRecordings(
      {}, Reading{}, 4, [&](std::string&, const std::string&, const Reading&, int) { called = true; },
      [&](std::size_t, const std::string&) { called = true; }, [&](std::size_t, const Error&) { called = true; });
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace lenta
