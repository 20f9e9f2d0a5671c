#include "data/LineReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "data/Error.h"
#include "tests/data/ExpectError.h"
#include "tests/data/TempDir.h"

namespace lenta {
namespace {

using testing::ErrorMessage;
using testing::TempDir;
using Lines = std::vector<std::string>;

Lines ReadAll(LineReader& reader) {
  Lines lines;
  std::string_view line;
  while (reader.Next(line)) {
    lines.emplace_back(line);
    EXPECT_EQ(reader.LineNumber(), static_cast<long long>(lines.size()));
  }
  EXPECT_FALSE(reader.Next(line)) << "the end of the file stays the end";
  return lines;
}

Lines ReadMemory(std::string_view bytes) {
  LineReader reader(bytes);
  return ReadAll(reader);
}

// Reads the bytes back from a file in blocks of the given size.
Lines ReadFile(const TempDir& dir, std::string_view bytes, std::size_t blockSize) {
  const std::string path = dir.Write("lines.txt", bytes);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  LineReader reader(fd, blockSize);
  Lines lines = ReadAll(reader);
  ::close(fd);
  return lines;
}

struct LineCase {
  std::string bytes;
  Lines lines;
};

const LineCase kCases[] = {
    {"", {}},
    {"a\nb\n", {"a", "b"}},
    {"a\nb", {"a", "b"}},
    {"a\r\nb\r\n", {"a", "b"}},
    {"\n", {""}},
    {"\n\n", {"", ""}},
    {"a\n\nb", {"a", "", "b"}},
    {"a\n\n", {"a", ""}},
    // A lone carriage return is dropped and the line goes on.
    {"a\rb\rc\n", {"abc"}},
    {"a\r\r\nb", {"a", "b"}},
    {"12.5#1\r0.5#2\r", {"12.5#10.5#2"}},
    {"a\n\r", {"a", ""}},
    // 0x1A at the start of a line after the first ends the file.
    {"a\n\x1A", {"a"}},
    {"a\nb\n\x1A\x1A", {"a", "b"}},
    {"a\n\x1A" "b\nc\n", {"a"}},
    {"a\r\n\x1A\r\n", {"a"}},
    // Anywhere else it is an ordinary byte.
    {"\x1A" "a\n", {"\x1A" "a"}},
    {"\x1A\nb", {"\x1A", "b"}},
    {"a\x1A\nb", {"a\x1A", "b"}},
    {"a\n\r\x1A\n", {"a", "\x1A"}},
    // Bytes are taken as they are.
    {std::string("\xFF\xC0\n\0z", 5), {"\xFF\xC0", std::string("\0z", 2)}},
};

class LineRules : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRules, FromMemory) { EXPECT_EQ(ReadMemory(GetParam().bytes), GetParam().lines); }

TEST_P(LineRules, FromAFileInBlocksOfAnySize) {
  TempDir dir;
  for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, LineReader::kDefaultBlockSize}) {
    EXPECT_EQ(ReadFile(dir, GetParam().bytes, block), GetParam().lines) << "block size " << block;
  }
}

TEST_P(LineRules, FromMemoryInBlocksOfAnySize) {
  for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, LineReader::kDefaultBlockSize}) {
    LineReader reader(GetParam().bytes, block);
    EXPECT_EQ(ReadAll(reader), GetParam().lines) << "block size " << block;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LineRules, ::testing::ValuesIn(kCases));

// The lines read up to an error, and the error's line and message.
struct Reading {
  Lines lines;
  long long errorLine = 0;
  std::string message;
  bool operator==(const Reading&) const = default;
};

Reading ReadUntilError(LineReader& reader) {
  Reading r;
  std::string_view line;
  try {
    while (reader.Next(line)) r.lines.emplace_back(line);
  } catch (const Error& e) {
    r.errorLine = e.Line();
    r.message = e.what();
  }
  return r;
}

void PrintTo(const Reading& r, std::ostream* out) {
  *out << r.lines.size() << " lines, error at line " << r.errorLine << " \"" << r.message << "\"";
}

// The limit counts a line's bytes without its line end and without the
// carriage returns that are dropped. A longer line is an error naming its
// line, read from memory, from a file or in blocks alike.
TEST(LineReader, ALineOverTheLimitIsAnErrorNamingItsLine) {
  const std::size_t limit = LineReader::kMaxLineLength;
  ASSERT_EQ(limit, std::size_t{1} << 20);
  const std::string atLimit(limit, 'x');
  const std::string over(limit + 1, 'x');
  const std::string tooLong = "Line too long (over 1048576 bytes).";
  struct Case {
    std::string bytes;
    Reading expected;
  };
  const Case cases[] = {
      {"a\n" + atLimit + "\nb", {{"a", atLimit, "b"}, 0, ""}},
      {"a\n" + atLimit + "\r\n", {{"a", atLimit}, 0, ""}},
      {"a\n\r" + atLimit + "\r\r\n", {{"a", atLimit}, 0, ""}},
      {atLimit, {{atLimit}, 0, ""}},
      {"a\n" + over + "\nb\n", {{"a"}, 2, tooLong}},
      {"a\n" + over + "\r\n", {{"a"}, 2, tooLong}},
      {over, {{}, 1, tooLong}},
      {"a\nb\n" + over, {{"a", "b"}, 3, tooLong}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE("case of " + std::to_string(c.bytes.size()) + " bytes");
    LineReader memory(c.bytes);
    EXPECT_EQ(ReadUntilError(memory), c.expected) << "from memory";
    for (std::size_t block : {std::size_t{4093}, LineReader::kDefaultBlockSize, 2 * limit}) {
      LineReader blocks(c.bytes, block);
      EXPECT_EQ(ReadUntilError(blocks), c.expected) << "in blocks of " << block;
    }
    const std::string path = dir.Write("long.txt", c.bytes);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    LineReader file(fd);
    EXPECT_EQ(ReadUntilError(file), c.expected) << "from a file";
    ::close(fd);
  }
}

TEST(LineReader, LinesLongerThanABlockAndLineEndsAcrossBlocks) {
  const std::string longLine(3 * LineReader::kDefaultBlockSize + 17, 'x');
  std::string bytes = "first\r\n" + longLine + "\r\nshort\n";
  // A CR LF split by the block boundary, and a lone CR at one.
  const std::size_t block = 8;
  std::string split = "1234567\r\n" "abcdefg\rh\n";
  Lines expected{"first", longLine, "short"};
  TempDir dir;
  EXPECT_EQ(ReadFile(dir, bytes, LineReader::kDefaultBlockSize), expected);
  EXPECT_EQ(ReadFile(dir, bytes, 1000), expected);
  EXPECT_EQ(ReadMemory(bytes), expected);
  EXPECT_EQ(ReadFile(dir, split, block), (Lines{"1234567", "abcdefgh"}));
}

TEST(LineReader, AReadErrorIsTheSystemsInputOutputError) {
  TempDir dir;
  const int fd = ::open(dir.Path().c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  LineReader reader(fd);
  std::string_view line;
  EXPECT_EQ(ErrorMessage([&] { reader.Next(line); }), "File access denied");
  ::close(fd);

  const std::string path = dir.Write("w.txt", "a\n");
  const int writeOnly = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writeOnly, 0);
  LineReader bad(writeOnly);
  EXPECT_EQ(ErrorMessage([&] { bad.Next(line); }), "I/O error 9");
  ::close(writeOnly);
}

}  // namespace
}  // namespace lenta
