// The bytes a load reports as it reads, and a stop asked for while it runs,
// on one thread, on several and in the digesting load.
#include "data/LoadProgress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "data/ByteSource.h"
#include "data/DigestedLoad.h"
#include "data/LineReader.h"
#include "data/Loader.h"
#include "data/ParallelLoader.h"
#include "examples/RunGenerator.h"
#include "tests/data/TempDir.h"

namespace lenta {
namespace {

// A recording of several of the reader's blocks and of many windows.
const std::string& Recording() {
  // Built on the first call and kept until the program ends, so the readers and byte sources that
  // the tests make over it can hold views of it without copying.
  static const std::string text = example::GenerateRunLines(40'000, 7);
  return text;
}

// Gives the different loads one signature, so that a single test body can put the same demands on
// each. The progress may be null.
struct FileLoad {
  const char* name;
  std::function<int32_t(const std::string& path, LoadProgress* progress)> load;  // the samples loaded
};

const FileLoad kFileLoads[] = {
    {"one thread", [](const std::string& path, LoadProgress* p) { return LoadRecordingFile(path, 1, p).SampleCount; }},
    {"four threads",
     [](const std::string& path, LoadProgress* p) { return LoadRecordingFile(path, 4, p).SampleCount; }},
    {"digested",
     [](const std::string& path, LoadProgress* p) { return LoadDigestedRecordingFile(path, p).Run.SampleCount; }},
    {"digested on four threads",
     [](const std::string& path, LoadProgress* p) { return LoadDigestedRecordingFile(path, p, 4).Run.SampleCount; }},
};

TEST(LoadProgress, EveryLoadOfAFileCountsAllItsBytesAndStopsWhenAsked) {
  testing::TempDir dir;
  const std::string path = dir.Write("run.txt", Recording());
  // The plain load without a progress gives the sample count that the others must match.
  const int32_t samples = LoadRecordingFile(path).SampleCount;
  for (const FileLoad& c : kFileLoads) {
    SCOPED_TRACE(c.name);
    LoadProgress progress;
    EXPECT_EQ(c.load(path, &progress), samples);
    EXPECT_EQ(progress.BytesRead(), Recording().size());
    EXPECT_EQ(c.load(path, nullptr), samples);

    // The stop is set before the load begins, so the load has to look at it before it counts its
    // first block; a look only between blocks would leave a count above 0.
    LoadProgress stopped;
    stopped.Stop();
    EXPECT_THROW(c.load(path, &stopped), LoadStopped);
    EXPECT_EQ(stopped.BytesRead(), 0u);
  }
}

// The bytes after the mark give no samples, but the digest needs them, so the count must come to
// the size of the whole file and not to the place of the mark.
TEST(LoadProgress, TheDigestingLoadCountsTheBytesAfterAnEndOfFileMark) {
  testing::TempDir dir;
  const std::string bytes = Recording() + "\x1A" + std::string(300'000, 'z');
  const std::string path = dir.Write("run.txt", bytes);
  for (const int threads : {1, 4}) {
    LoadProgress progress;
    LoadDigestedRecordingFile(path, &progress, threads);
    EXPECT_EQ(progress.BytesRead(), bytes.size()) << threads;
  }
}

TEST(LoadProgress, AStopEndsTheLoadOnOneThreadAtTheNextBlock) {
  constexpr std::size_t kBlock = 4096;
  LineReader reader(Recording(), kBlock);
  LoadProgress progress;
  reader.ReportTo(&progress);
  // The observer asks for the stop while the first block is being handed over. That block is still
  // counted, and the load throws before it counts a second, which leaves exactly 4096 bytes.
  reader.ObserveBlocks([&](std::string_view) { progress.Stop(); });
  EXPECT_THROW(LoadRecording(reader, Recording().size(), MaxSamples()), LoadStopped);
  EXPECT_EQ(progress.BytesRead(), kBlock);
}

// Asks the load to stop as the read of its second window begins.
class StoppingBytes final : public ByteSource {
 public:
  StoppingBytes(std::string_view bytes, std::size_t window, LoadProgress& progress)
      : bytes_(bytes), window_(window), progress_(progress) {}
  Read ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
    // The bytes are still returned after the stop is set, so this source never fails by itself:
    // the load must notice the stop in the progress.
    if (offset >= window_) progress_.Stop();
    return bytes_.ReadAt(offset, buffer, size);
  }

 private:
  MemoryBytes bytes_;
  std::size_t window_;
  // Must be the same object that is passed to the load, and must outlive this source.
  LoadProgress& progress_;
};

TEST(LoadProgress, AStopEndsTheLoadOnSeveralThreadsAtTheNextWindow) {
  constexpr std::size_t kWindow = 64 << 10;
  LoadProgress progress;
  // With windows of 65536 bytes, reads at offsets below 65536 pass untouched and the first one at
  // or beyond it sets the stop. The second window is therefore read but not counted, and the count
  // stays at 65536.
  const StoppingBytes source(Recording(), kWindow, progress);
  const ParallelLoad load{.Threads = 3, .ChunkBytes = 4096, .WindowBytes = kWindow};
  EXPECT_THROW(LoadRecordingInParallel(source, Recording().size(), load, MaxSamples(), &progress), LoadStopped);
  EXPECT_EQ(progress.BytesRead(), kWindow);
}

}  // namespace
}  // namespace lenta
