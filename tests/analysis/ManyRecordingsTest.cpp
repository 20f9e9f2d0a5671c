#include "analysis/ManyRecordings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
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

// What a recording wrote before its load failed is never handed on, nor
// mixed into the rows of the next one its job reads.
TEST(ManyRecordingsTest, AFailedRecordingHandsOnNoneOfItsRows) {
  const RowsOfRecording rowsOf = [](std::string& out, const std::string& path, const Reading&, int) {
    out += path + "\n";
    if (path == "cut") throw Error(ErrorKind::InOut, "Read error");
  };
  std::string rows;
  ReadManyRecordings(
      {"a", "cut", "c"}, Reading{}, 1, rowsOf, [&](std::size_t, const std::string& text) { rows += text; },
      [](std::size_t, const Error&) {});
  EXPECT_EQ(rows, "a\nc\n");
}

// The taker's exception stops the jobs: the recordings not yet begun are
// never worked on, and the exception reaches the caller.
TEST(ManyRecordingsTest, AnExceptionOfTheTakerStopsTheJobs) {
  std::atomic<int> worked = 0;
  const auto run = [&] {
    RunManyRecordings(
        100, 1,
        [&](std::size_t, int) {
          ++worked;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        [](std::size_t i, const Error*) {
          if (i == 1) throw std::runtime_error("stop");
        });
  };
  EXPECT_THROW(run(), std::runtime_error);
  EXPECT_LT(worked, 100);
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
