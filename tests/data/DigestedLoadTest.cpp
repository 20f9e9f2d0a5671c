// The load that digests a recording: the same run as the plain load and
// the digest of every byte of the file, from a file and from memory.
#include "data/DigestedLoad.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/Error.h"
#include "tests/data/TempDir.h"

namespace lenta {
namespace {

bool SameSamples(const Run& a, const Run& b) {
  return a.Samples.size() == b.Samples.size() &&
         std::memcmp(a.Samples.data(), b.Samples.data(), a.Samples.size() * sizeof(TSample)) == 0;
}

TEST(DigestedLoad, DigestsEveryByteOfTheFileAndDecodesTheSameRun) {
  testing::TempDir dir;
  // Blocks of the reader end inside the run, and the bytes after the
  // end-of-file mark are never decoded, but digested all the same.
  std::string text = "0#10#30#14#0#0#0\n";
  for (int i = 0; i < 20000; ++i) {
    text += "12.5#10#" + std::to_string(31 + i / 3600 % 60) + "#" + std::to_string(i % 60) + "#1#2#3.5\r\n";
  }
  for (const std::string& bytes : {text, text + "\x1A" + std::string(300000, 'z')}) {
    const std::string path = dir.Write("run.txt", bytes);
    const DigestedRun fromBytes = LoadDigestedRecordingBytes(bytes);
    // On one thread, the digest taken in the load's own reading; on four,
    // by one thread while three load.
    for (const int threads : {1, 4}) {
      const DigestedRun fromFile = LoadDigestedRecordingFile(path, nullptr, threads);
      EXPECT_EQ(Sha256::Hex(fromFile.Digest), Sha256Hex(bytes)) << threads;
      EXPECT_EQ(fromBytes.Digest, fromFile.Digest) << threads;
      EXPECT_TRUE(SameSamples(fromFile.Run, LoadRecordingFile(path))) << threads;
      EXPECT_TRUE(SameSamples(fromBytes.Run, fromFile.Run)) << threads;
    }
  }
}

TEST(DigestedLoad, FailsAsThePlainLoadFails) {
  testing::TempDir dir;
  const std::string path = dir.Write("bad.txt", "0#10#0#0#0#0#0\n1#10#0#1#x#0#0\n");
  try {
    LoadDigestedRecordingFile(path);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Line(), 2);
  }
  EXPECT_THROW(LoadDigestedRecordingFile((dir.Path() / "missing.txt").string()), Error);

  // A long recording that fails far into its lines fails there on any
  // threads, its digest left untaken.
  std::string text = "0#10#30#14#0#0#0\n";
  for (int i = 0; i < 40000; ++i) text += "12.5#10#31#" + std::to_string(i % 60) + "#1#2#3.5\n";
  text += "1#10#0#1#x#0#0\n";
  for (int i = 0; i < 40000; ++i) text += "12.5#10#32#" + std::to_string(i % 60) + "#1#2#3.5\n";
  const std::string longPath = dir.Write("long.txt", text);
  for (const int threads : {1, 4}) {
    try {
      LoadDigestedRecordingFile(longPath, nullptr, threads);
      ADD_FAILURE() << threads;
    } catch (const Error& e) {
      EXPECT_EQ(e.Line(), 40002) << threads;
      EXPECT_EQ(e.Message(), "'x' is not a valid integer value") << threads;
    }
  }
}

}  // namespace
}  // namespace lenta
