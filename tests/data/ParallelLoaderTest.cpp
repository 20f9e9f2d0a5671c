// The load on several threads against the load on one, which the loader's
// own tests hold to the format's rules: every input gives the same samples
// to the last bit, or the same first error at the same line, wherever the
// chunks' and the windows' borders fall and however many threads read it.
#include "data/ParallelLoader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/ByteSource.h"
#include "data/Error.h"
#include "data/LineReader.h"
#include "data/Loader.h"
#include "examples/RunGenerator.h"
#include "tests/data/TempDir.h"

namespace lenta {
namespace {

struct Outcome {
  std::optional<lenta::Run> Run;
  std::string Message;
  int64_t Line = 0;
  int Code = 0;
  MessageId Id = MessageId::None;
  std::string Subject;
};

Outcome Try(const std::function<lenta::Run()>& load) {
  Outcome o;
  try {
    o.Run = load();
  } catch (const Error& e) {
    o.Message = e.Message();
    o.Line = e.Line();
    o.Code = e.Code();
    o.Id = e.Id();
    o.Subject = e.Subject();
  }
  return o;
}

Outcome OnOneThread(std::string_view bytes, int32_t maxSamples = MaxSamples()) {
  return Try([&] {
    LineReader reader(bytes);
    return LoadRecording(reader, bytes.size(), maxSamples);
  });
}

Outcome InParallel(const ByteSource& source, std::size_t knownSize, const ParallelLoad& load,
                   int32_t maxSamples = MaxSamples()) {
  return Try([&] { return LoadRecordingInParallel(source, knownSize, load, maxSamples); });
}

Outcome InParallel(std::string_view bytes, const ParallelLoad& load, int32_t maxSamples = MaxSamples()) {
  return InParallel(MemoryBytes(bytes), bytes.size(), load, maxSamples);
}

std::string Describe(const ParallelLoad& load) {
  return std::to_string(load.Threads) + " threads, chunks of " + std::to_string(load.ChunkBytes) + ", windows of " +
         std::to_string(load.WindowBytes);
}

// True when both loads gave the same; the failures say how they differ.
bool ExpectSame(const Outcome& got, const Outcome& want, const std::string& how) {
  if (got.Run.has_value() != want.Run.has_value()) {
    ADD_FAILURE() << how << ": " << (got.Run ? "loaded" : "failed with \"" + got.Message + "\"") << ", on one thread "
                  << (want.Run ? "loaded" : "failed with \"" + want.Message + "\"") << " at line " << want.Line;
    return false;
  }
  if (want.Run) {
    const std::vector<TSample>& a = got.Run->Samples;
    const std::vector<TSample>& b = want.Run->Samples;
    if (a.size() != b.size() || std::memcmp(a.data(), b.data(), a.size() * sizeof(TSample)) != 0 ||
        got.Run->SampleCount != want.Run->SampleCount ||
        got.Run->DistancesNonDecreasing != want.Run->DistancesNonDecreasing) {
      ADD_FAILURE() << how << ": " << a.size() << " samples, on one thread " << b.size()
                    << (a.size() == b.size() ? " (they differ)" : "");
      return false;
    }
    return true;
  }
  if (got.Message != want.Message || got.Line != want.Line || got.Code != want.Code || got.Id != want.Id ||
      got.Subject != want.Subject) {
    ADD_FAILURE() << how << ": \"" << got.Message << "\" at line " << got.Line << " (message "
                  << static_cast<int>(got.Id) << "), on one thread \"" << want.Message << "\" at line " << want.Line
                  << " (message " << static_cast<int>(want.Id) << ")";
    return false;
  }
  return true;
}

std::string ExampleRun() {
  std::ifstream in(std::string(LENTA_SOURCE_DIR) + "/examples/run.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A short recording with most of what the line rules know: lines of one
// second, CR LF and lone carriage returns, a line of seven fields and one
// of eight, hexadecimal, the seconds wrapping, a repeated line whose speed
// in km/h would overflow (it is skipped, so it does not), a line only the
// full route reads, and no line end at the end.
const std::string kBase =
    "0#10#30#58#0#0#0\n"
    "12.5#10#30#59#1#2#3.5\n"
    "12.5#10#30#59#1#2#3.5\r\n"
    "13#10#31#0#3#2#4\n"
    "1\r3#10#31#0#3#2#4\r\r\n"
    "3.4e38#10#31#0#9#9#9\n"
    "13.5#10#31#1#5#1#4.25#99\n"
    "14#$A#31#2#-1#70000\n"
    "1.5e1#10#31#3#5#1#2.5e-1\n"
    "15#10#31#3#5#1#0\n"
    "15#10#31#5#5#1#0";

// The same with one more line after the fifth: each ends the load its way.
std::vector<std::pair<std::string, std::string>> Variants() {
  const std::size_t at = kBase.find("3.4e38");
  auto with = [&](const std::string& line) { return kBase.substr(0, at) + line + kBase.substr(at); };
  return {
      {"as it is", kBase},
      {"a bad field", with("1#10#31#7#x#0#0\n")},
      {"a blank line", with("\n")},
      {"a speed beyond single", with("1e39#10#31#0#0#0#0\n")},
      {"a stored speed whose km/h overflow", with("3.4e38#10#31#7#0#0#0\n")},
      {"a distance beyond single", with("3e37#10#31#7#0#0#0\n3e37#10#31#59#0#0#0\n")},
      {"an end-of-file mark", with("\x1A" "garbage\n")},
      {"an end-of-file mark inside a line", with("1#10#31#7#0\x1A#0#0\n")},
      {"a bad line of a repeated second", with("13#10#31#0#3#2#4\n13#10#31#0#3 #2#4\n")},
      {"a blank line at the end", kBase + "\n\n"},
      {"a line end at the end", kBase + "\n"},
      {"an end-of-file mark at the end", kBase + "\n\x1A"},
      {"an end-of-file mark first", "\x1A" + kBase},
      {"one line", "0#10#30#58#0#0#0"},
      {"nothing", ""},
  };
}

// Chunk borders at every byte: a chunk begins at the first line start at or
// after each multiple of its size, so the sizes 1 to the text's length put
// a first border in every place, inside a bad line, on its line feed and
// between the lines of one second; windows of every size do the same for
// the windows' borders and the line carried across them. Where the borders
// fall does not depend on the threads, which take the chunks in any order:
// one thread reads them all in order but every fourth time, which spares
// starting thousands of threads.
TEST(ParallelLoader, BordersAnywhereGiveTheSameAsOneThread) {
  for (const auto& [name, text] : Variants()) {
    SCOPED_TRACE(name);
    const Outcome want = OnOneThread(text);
    for (std::size_t size = 1; size <= text.size() + 1; ++size) {
      const ParallelLoad chunks{.Threads = size % 4 == 0 ? 3 : 1, .ChunkBytes = size};
      if (!ExpectSame(InParallel(text, chunks), want, Describe(chunks))) break;
      const ParallelLoad windows{.Threads = 1, .ChunkBytes = 2, .WindowBytes = size};
      if (!ExpectSame(InParallel(text, windows), want, Describe(windows))) break;
    }
  }
}

TEST(ParallelLoader, TheFixturesOnEveryThreadCount) {
  const std::string example = ExampleRun();
  ASSERT_GT(example.size(), 100'000u);
  const Outcome want = OnOneThread(example);
  ASSERT_TRUE(want.Run.has_value());
  for (int threads = 1; threads <= 16; ++threads) {
    for (const std::size_t chunk : {std::size_t{997}, std::size_t{16} << 10, ParallelLoad::kDefaultChunkBytes}) {
      const ParallelLoad load{.Threads = threads, .ChunkBytes = chunk};
      ExpectSame(InParallel(example, load), want, Describe(load));
    }
  }
  // A file whose lines are all one chunk, and one read in a single window.
  ExpectSame(InParallel(example, {.Threads = 4, .ChunkBytes = example.size()}), want, "one chunk");
  ExpectSame(InParallel(example, {.Threads = 4, .ChunkBytes = 4096, .WindowBytes = example.size() + 1}), want,
             "one window");
}

// Generated runs, some made worse: repeated seconds, carriage returns and
// a bad line somewhere; each on every thread count with chunks and windows
// of random sizes.
TEST(ParallelLoader, RandomRunsOnEveryThreadCount) {
  std::mt19937_64 random(20240611);
  for (int threads = 1; threads <= 16; ++threads) {
    std::string text = example::GenerateRunLines(1000 + static_cast<int64_t>(random() % 4000), random());
    for (int i = 0, spoils = static_cast<int>(random() % 4); i < spoils; ++i) {
      const std::size_t at = text.find('\n', 100 + random() % (text.size() - 100));
      if (at == std::string::npos) continue;
      const std::size_t start = text.rfind('\n', at - 1) + 1;
      switch (random() % 4) {
        case 0:  // the line once more
          text.insert(at + 1, text.substr(start, at + 1 - start));
          break;
        case 1:
          text.insert(at, "\r");
          break;
        case 2:
          text.insert(at - 2, "\r");
          break;
        default:
          text.insert(at + 1, "5#1#2#3#4#5#x\n7#1#2#3#y#5#6\n");
      }
    }
    const Outcome want = OnOneThread(text);
    for (int round = 0; round < 3; ++round) {
      const ParallelLoad load{.Threads = threads,
                              .ChunkBytes = 16 + random() % 4096,
                              .WindowBytes = round == 0 ? 0 : 64 + random() % 65536};
      ExpectSame(InParallel(text, load), want, Describe(load));
    }
  }
}

// The limit at every sample of the short texts, so that it also falls on a
// chunk's first line and on a line that fails in another way, and at a few
// counts of a longer run.
TEST(ParallelLoader, TheSampleLimitAtEveryCount) {
  for (const auto& [name, text] : Variants()) {
    for (int32_t limit = 0; limit < 12; ++limit) {
      const Outcome want = OnOneThread(text, limit);
      for (const std::size_t chunk : {std::size_t{1}, std::size_t{20}, std::size_t{1000}}) {
        const ParallelLoad load{.Threads = 2, .ChunkBytes = chunk};
        ExpectSame(InParallel(text, load, limit), want, name + ", limit " + std::to_string(limit) + ", " + Describe(load));
      }
    }
  }
  const std::string text = example::GenerateRunLines(3000, 5);
  const int32_t samples = LoadRecordingBytes(text).SampleCount - 1;
  for (const int32_t limit : {100, 1000, samples - 1, samples, samples + 1}) {
    const Outcome want = OnOneThread(text, limit);
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{333}, std::size_t{5000}}) {
      const ParallelLoad load{.Threads = 4, .ChunkBytes = chunk, .WindowBytes = 4096};
      ExpectSame(InParallel(text, load, limit), want, "limit " + std::to_string(limit) + ", " + Describe(load));
    }
  }
}

// Bytes that end with a failed read at `failAt`.
class FailingBytes final : public ByteSource {
 public:
  FailingBytes(std::string_view bytes, std::size_t failAt) : bytes_(bytes), failAt_(failAt) {}
  Read ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
    Read read;
    if (offset < failAt_) {
      read.Bytes = std::min<std::size_t>(size, failAt_ - static_cast<std::size_t>(offset));
      std::memcpy(buffer, bytes_.data() + offset, read.Bytes);
    }
    if (read.Bytes < size) read.Errno = EIO;
    return read;
  }

 private:
  std::string_view bytes_;
  std::size_t failAt_;
};

// A read that fails is the error of the line it cuts short, as the reader
// of one thread meets it; unless a line before fails first, or the bytes
// read end the input with an end-of-file mark.
Outcome ReadErrorAt(std::string_view text, std::size_t failAt) {
  const std::size_t lineStart = text.rfind('\n', failAt == 0 ? 0 : failAt - 1);
  const std::size_t whole = failAt == 0 || lineStart == std::string_view::npos ? 0 : lineStart + 1;
  if (whole > 0) {
    const std::string_view read = text.substr(0, whole);
    Outcome before = OnOneThread(read);
    const bool marked = read.find("\n\x1A") != std::string_view::npos || (whole < failAt && text[whole] == '\x1A');
    if (!before.Run || marked) return before;
  }
  Outcome failed;
  failed.Message = Error::FromErrno(EIO).Message();
  failed.Code = Error::FromErrno(EIO).Code();
  failed.Line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(whole), '\n') + 1;
  return failed;
}

TEST(ParallelLoader, AFailedReadIsTheErrorOfTheLineItCuts) {
  for (const auto& [name, text] : Variants()) {
    SCOPED_TRACE(name);
    for (std::size_t at = 0; at <= text.size(); ++at) {
      const ParallelLoad load{.Threads = at % 4 == 0 ? 2 : 1, .ChunkBytes = 1 + at % 5, .WindowBytes = 1 + at % 17};
      if (!ExpectSame(InParallel(FailingBytes(text, at), text.size() + 1, load), ReadErrorAt(text, at),
                      "read fails at " + std::to_string(at) + ", " + Describe(load))) {
        break;
      }
    }
  }
  // In a later part of a window read on several threads.
  const std::string run = example::GenerateRunLines(120'000, 9);
  for (const std::size_t at : {std::size_t{300'000}, std::size_t{1'100'000}, run.size() - 10}) {
    const ParallelLoad load{.Threads = 4};
    ExpectSame(InParallel(FailingBytes(run, at), run.size(), load), ReadErrorAt(run, at),
               "read fails at " + std::to_string(at));
  }
}

// The size known when the file was opened only sizes the table: a file
// that shrank before it was read loads as it stands, and one that grew is
// read to its new end, its samples beyond the room reserved included.
TEST(ParallelLoader, AFileThatChangedSizeLoadsAsItStands) {
  const std::string text = example::GenerateRunLines(20'000, 11);
  const Outcome want = OnOneThread(text);
  for (const std::size_t known : {std::size_t{1}, text.size() / 3, text.size() * 4}) {
    ExpectSame(InParallel(MemoryBytes(text), known, {.Threads = 4, .ChunkBytes = 10'000}), want,
               "known size " + std::to_string(known));
  }
}

TEST(ParallelLoader, ALineOverTheLimitFailsAtItsLine) {
  constexpr std::size_t kLimit = LineReader::kMaxLineLength;
  const std::string first = "0#0#0#0#0#0#0\n";
  const std::vector<std::string> texts = {
      first + "1#0#0#1#0#0#" + std::string(kLimit - 12, '0') + "7\n1#0#0#2#0#0#0\n",
      first + "1#0#0#1#0#0#" + std::string(kLimit - 13, '0') + "7\n1#0#0#2#0#0#0\n",
      first + "1#0#0#1#0#0#\r" + std::string(kLimit - 13, '0') + "7\r\n",
      first + "1#0#0#1#0#0#" + std::string(kLimit, '\r') + std::string(kLimit - 13, '0') + "7\n",
      first + std::string(kLimit + 1, '#'),
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Outcome want = OnOneThread(texts[i]);
    // The window words the error by its id, whichever path loaded.
    if (!want.Run) {
      EXPECT_EQ(want.Id, MessageId::LineTooLong) << "text " << i;
    }
    for (const ParallelLoad& load : {ParallelLoad{.Threads = 4, .ChunkBytes = 1000},
                                     ParallelLoad{.Threads = 2, .ChunkBytes = 7, .WindowBytes = 100'000}}) {
      ExpectSame(InParallel(texts[i], load), want, "text " + std::to_string(i) + ", " + Describe(load));
    }
  }
}

TEST(ParallelLoader, ThreadsWorthStarting) {
  constexpr std::size_t kChunk = ParallelLoad::kDefaultChunkBytes;
  EXPECT_EQ(LoadThreadsFor(1, 100 * kChunk), 1);
  EXPECT_EQ(LoadThreadsFor(8, 0), 1);  // a stream
  EXPECT_EQ(LoadThreadsFor(8, kChunk), 1);
  EXPECT_EQ(LoadThreadsFor(8, 2 * kChunk + 1), 3);
  EXPECT_EQ(LoadThreadsFor(8, 100 * kChunk), 8);
}

// The public entry points: a file large enough for several threads loads
// as on one, and so do its bytes.
TEST(ParallelLoader, AFileOnSeveralThreadsLoadsAsOnOne) {
  testing::TempDir dir;
  const std::string text = example::GenerateRunLines(60'000, 13);
  const std::string path = dir.Write("run.txt", text);
  const Outcome want = Try([&] { return LoadRecordingFile(path); });
  ASSERT_TRUE(want.Run.has_value());
  for (const int threads : {2, 5, 16}) {
    ExpectSame(Try([&] { return LoadRecordingFile(path, threads); }), want, std::to_string(threads) + " threads");
    ExpectSame(Try([&] { return LoadRecordingBytes(text, MaxSamples(), threads); }), want,
               std::to_string(threads) + " threads from memory");
  }
  const std::string bad = dir.Write("bad.txt", text + "1#2#3#4#5#6 #7\n");
  ExpectSame(Try([&] { return LoadRecordingFile(bad, 8); }), Try([&] { return LoadRecordingFile(bad); }), "bad");
}

}  // namespace
}  // namespace lenta
