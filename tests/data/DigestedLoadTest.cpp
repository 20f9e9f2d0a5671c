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
    const DigestedRun fromFile = LoadDigestedRecordingFile(path);
    const DigestedRun fromBytes = LoadDigestedRecordingBytes(bytes);
    EXPECT_EQ(Sha256::Hex(fromFile.Digest), Sha256Hex(bytes));
    EXPECT_EQ(fromBytes.Digest, fromFile.Digest);
    EXPECT_TRUE(SameSamples(fromFile.Run, LoadRecordingFile(path)));
    EXPECT_TRUE(SameSamples(fromBytes.Run, fromFile.Run));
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
}

}  // namespace
}  // namespace lenta
