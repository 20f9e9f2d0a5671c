// The quick route through a line, and the loader that batches it, against
// the format's rules written plainly: every field cut first, then read by
// the general readings, and the samples made one line at a time.
#include "data/TerminatedLine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/Arith.h"
#include "data/Error.h"
#include "data/LineReader.h"
#include "data/Loader.h"
#include "data/NumberReading.h"
#include "data/ParseLine.h"
#include "tests/data/TempDir.h"

namespace lenta {
namespace {

// Holds the line parser and the loader to a second, plain implementation of the same rules.
// ReferenceParse reads one line and ReferenceLoad builds the samples on top of it, while Actual
// and ActualLoad run the real code and put its result or error into the same structs. FieldMaker
// supplies the random lines from fixed seeds, so a failing case comes back when the same build
// runs again. Singles are compared by their bits, so a change in rounding or in the order of the
// arithmetic shows up as a failure.
struct Parsed {
  std::optional<ParsedLine> line;
  std::string error;
};

// Cuts the fields before reading the first, then reads them from left to right, so the leftmost
// bad field supplies the message. Text after a seventh '#' is ignored.
Parsed ReferenceParse(std::string_view text) {
  std::string_view fields[7];
  std::size_t start = 0;
  for (std::string_view& field : fields) {
    // Fields the line lacks stay empty. For "1#2" the second field ends at 3 and start becomes 4,
    // past the size, where substr would throw. For "1#" start equals the size, which is one more
    // empty field.
    if (start > text.size()) break;
    const std::size_t hash = text.find('#', start);
    const std::size_t end = hash == std::string_view::npos ? text.size() : hash;
    field = text.substr(start, end - start);
    start = end + 1;
  }
  Parsed r;
  try {
    ParsedLine p;
    p.Speed = ToSingle(LenientReal(fields[0]));
    const int32_t hours = StrictInt(fields[1]);
    const int32_t minutes = StrictInt(fields[2]);
    // Multiplied in 64 bits, since 2147483647 hours times 60 would overflow an int32_t.
    p.MinuteOfDay = Wrap32(int64_t{hours} * 60 + minutes);
    p.Seconds = StrictInt(fields[3]);
    p.Code = Low16(StrictInt(fields[4]));
    p.Step = Low16(StrictInt(fields[5]));
    p.AuxValue = ToSingle(LenientReal(fields[6]));
    r.line = p;
  } catch (const Error& e) {
    r.error = e.Message();
  }
  return r;
}

Parsed Actual(std::string_view text) {
  Parsed r;
  try {
    r.line = ParseLine(text);
  } catch (const Error& e) {
    r.error = e.Message();
  }
  return r;
}

// Comparing bits tells -0.0 from 0.0, which == would let pass as equal.
bool SameLine(const ParsedLine& a, const ParsedLine& b) {
  return std::bit_cast<uint32_t>(a.Speed) == std::bit_cast<uint32_t>(b.Speed) && a.MinuteOfDay == b.MinuteOfDay &&
         a.Seconds == b.Seconds && a.Code == b.Code && a.Step == b.Step &&
         std::bit_cast<uint32_t>(a.AuxValue) == std::bit_cast<uint32_t>(b.AuxValue);
}

// Texts of every kind a field may hold: the common forms with all lengths
// of digits, and forms that only the general readings take or refuse.
class FieldMaker {
 public:
  explicit FieldMaker(uint64_t seed) : random_(seed) {}

  // Seven draws in ten give the common form, an optional sign and up to seven digits, mostly with
  // a point. Any digit count may be zero, so a bare sign or point comes out too.
  std::string Real() {
    switch (Below(10)) {
      case 0:
        return Odd();
      case 1:
        // Up to 25 digits on each side of the point, more than a 64-bit integer can gather.
        return Digits(Below(26)) + "." + Digits(Below(26));
      case 2:
        return Sign() + Digits(Below(4)) + (Below(2) ? "e" : "E") + Sign() + Digits(Below(4));
      default:
        return Sign() + Digits(Below(8)) + (Below(4) ? "." + Digits(Below(6)) : "");
    }
  }

  // Mostly one to three digits. The rarer forms reach nine hex digits or eleven decimal ones, both
  // beyond 32 bits, and may also have no digit after the sign or prefix.
  std::string Whole() {
    switch (Below(10)) {
      case 0:
        return Odd();
      case 1:
        return std::string(Below(2), ' ') + Sign() + (Below(2) ? "$" : "0x") + Hex(Below(10));
      case 2:
        return Sign() + Digits(Below(12));
      default:
        return (Below(8) ? "" : "-") + Digits(1 + Below(3));
    }
  }

  // Reals go to the first and seventh fields, as ReferenceParse expects. About one line in eight
  // draws its number of fields from 0 to 9, so some are missing or left over.
  std::string Line() {
    const int fields = Below(8) ? 7 : static_cast<int>(Below(10));
    std::string line;
    for (int k = 0; k < fields; ++k) {
      if (k > 0) line += '#';
      line += k == 0 || k == 6 ? Real() : Whole();
    }
    if (fields == 7 && Below(8) == 0) line += "#" + Odd();
    return line;
  }

  // n must not be zero. Public because the batch test draws its own choices from the same
  // sequence.
  uint64_t Below(uint64_t n) { return random_() % n; }

 private:
  std::string Digits(uint64_t n) {
    std::string s;
    for (uint64_t i = 0; i < n; ++i) s += static_cast<char>('0' + Below(10));
    return s;
  }
  std::string Hex(uint64_t n) {
    std::string s;
    for (uint64_t i = 0; i < n; ++i) s += "0123456789abcdefABCDEF"[Below(22)];
    return s;
  }
  std::string Sign() {
    switch (Below(6)) {
      case 0:
        return "-";
      case 1:
        return "+";
      default:
        return "";
    }
  }
  std::string Odd() {
    // Drawn for reals and whole numbers alike, so "3e38" also lands in integer fields, and
    // 2147483648, one past the largest int32_t, in real ones.
    static const char* const kOdd[] = {"",    " ",   "-",    "+",    ".",     "-.",   " 1",  "1 ",   "1..2",
                                       "1.2.", "--1", "+-1",  "1e",   "1e+",   "1x",   "x",   "$",    "0x",
                                       "1,5",  "\t1", "1-",   "99999999999", "-2147483648", "2147483648",
                                       "3e38", "1e39", "1e-50", "-0",  "-0.0", "00000000000000000000001"};
    return kOdd[Below(std::size(kOdd))];
  }

  std::mt19937_64 random_;
};

// A failed ASSERT here returns from this function only, so the calling loop goes on to its next
// line.
void ExpectSameAsTheRules(std::string_view text) {
  const Parsed expected = ReferenceParse(text);
  const Parsed got = Actual(text);
  // Compared before the lines: with no message on either side both hold a line, and *got.line may
  // be read below.
  ASSERT_EQ(got.error, expected.error) << text;
  if (expected.line) {
    ASSERT_TRUE(SameLine(*got.line, *expected.line)) << text;
  }

  // The loader's route, with each of the bytes that may end a line after it.
  for (char end : {'\n', '\r', '\0'}) {
    // The view handed over excludes the end byte, but that byte lies in the same string, so a
    // parser may look one past the view.
    const std::string held = std::string(text) + end;
    ParsedLine quick;
    // Declining a line is allowed, since the full route then reads it. Only taking a line that
    // should fail, or reading it differently, is an error.
    if (ParseTerminatedLineQuickly(std::string_view(held).substr(0, text.size()), quick)) {
      ASSERT_TRUE(expected.line.has_value()) << "the quick route took a failing line: " << text;
      ASSERT_TRUE(SameLine(quick, *expected.line)) << text;
    }
  }
}

TEST(TerminatedLine, QuickAndFullRoutesGiveWhatTheRulesGive) {
  FieldMaker maker(42);
  for (int i = 0; i < 300000; ++i) ExpectSameAsTheRules(maker.Line());
}

TEST(TerminatedLine, EdgeCases) {
  // "######" is seven empty fields and one more '#' adds an eighth to ignore. 16777217 is 2^24 +
  // 1, the first whole number a single cannot hold, and 9007199254740993 is 2^53 + 1, the same for
  // a double, so both depend on correct rounding.
  const std::string kLines[] = {
      "",
      "#",
      "######",
      "#######",
      "0#0#0#0#0#0",
      "0#0#0#0#0#0#",
      "0#0#0#0#0",
      "-#0#0#0#0#0#-",
      ".#0#0#0#0#0#.",
      "-0#0#0#0#0#0#-0.0",
      "+.5#-0#-1#-999999999#999999999#1000000000#+1.",
      "1#-2147483648#-9999999999#4294967296#-4294967297#-0000000001#1",
      "9007199254740993#0#0#0#0#0#0.9007199254740993",
      "1234567890123456789#0#0#0#0#0#12345678901234567890",
      "16777217#0#0#0#0#0#16777219",
      "0.1#0#0#0#0#0#0.3",
      "3e38#0#0#0#0#0#3.4028235e38",
      "340282356779733661637539395458142568448#0#0#0#0#0",
      "12.5#10#30#15#1#2#3.5#",
      "12.5#10#30#15#1#2#3.5#junk#more",
      "12.5#10#30#15#1#2#3.5x",
      "12.5#10#30#15#1#2 #3.5",
      "12.5#10#30#15#1#2#3.5 ",
      std::string(70, '1'),
      "1#2#3#4#5#6#" + std::string(80, '7'),
  };
  for (const std::string& line : kLines) ExpectSameAsTheRules(line);
}

// The loader's parser relies on the byte after each line the reader
// returns, from memory and from a descriptor, with any block size.
TEST(TerminatedLine, EveryLineTheReaderReturnsIsFollowedByALineEndOrNul) {
  // Seven line feeds stand before the 0x1A, so the count of seven also shows that a carriage
  // return alone starts no new line: "4\r5\r\r\n" counts once.
  const std::string bytes = "1#2\n\n3\r\n4\r5\r\r\n" + std::string(300, '6') + "\n\r\n7\r\n\x1A\n8";
  auto check = [](LineReader& reader) {
    std::string_view line;
    int lines = 0;
    while (reader.Next(line)) {
      const char after = line.data()[line.size()];
      EXPECT_TRUE(after == '\n' || after == '\r' || after == '\0') << "line " << reader.LineNumber();
      ++lines;
    }
    EXPECT_EQ(lines, 7);  // the 0x1A at the start of a line ends the file
  };
  LineReader fromMemory(bytes);
  check(fromMemory);
  testing::TempDir dir;
  const std::string path = dir.Write("lines.txt", bytes);
  // Tiny blocks split the lines, and the 300 sixes outgrow even 64 bytes, so the reader must join
  // a line across blocks and still have a line end or NUL behind it.
  for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}, LineReader::kDefaultBlockSize}) {
    // Opened anew for each size, because reading moves the descriptor's offset.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    LineReader fromFile(fd, block);
    check(fromFile);
    ::close(fd);
  }
}

// The load as the rules state it, one line at a time.
struct Outcome {
  // Left empty by a failed load on both sides, so sizes can be compared after an error too.
  std::vector<TSample> samples;
  // Meaningful only without an error: the reference may have cleared it before failing, while
  // ActualLoad leaves it true.
  bool nonDecreasing = true;
  std::string error;
  int64_t line = 0;
};

// The first line only sets the clock: its Seconds becomes previous and its other values are
// dropped. Each later line adds a sample if its second differs from the one before.
Outcome ReferenceLoad(std::string_view bytes, int32_t maxSamples) {
  Outcome o;
  LineReader reader(bytes);
  std::vector<TSample> samples(1);
  long long number = 1;
  try {
    std::string_view line;
    // An input without lines goes through the same parse as an empty first line.
    if (!reader.Next(line)) line = {};
    Parsed first = ReferenceParse(line);
    if (!first.line) throw Error(ErrorKind::Convert, first.error);
    int32_t previous = first.line->Seconds;
    float running = 0;
    float previousSpeed = 0;
    for (;;) {
      // Taken before Next, so that whatever throws from here on is reported at the line being
      // read.
      number = reader.LineNumber() + 1;
      if (!reader.Next(line)) break;
      const Parsed parsed = ReferenceParse(line);
      if (!parsed.line) throw Error(ErrorKind::Convert, parsed.error);
      const ParsedLine& p = *parsed.line;
      // Comes after the parse, so a malformed line fails even where its second repeats. Of several
      // lines with one second, the first counts.
      if (p.Seconds == previous) continue;
      int32_t dt = Wrap32(int64_t{p.Seconds} - previous);
      // From 58 to 1 the difference is -57 and becomes 3. Only one minute is added, so a fall of
      // 90 stays at -30 and the distance can run backwards.
      if (dt < 0) dt = Wrap32(dt + 60);
      previous = p.Seconds;
      // The starting sample is not counted: with a limit of 2, sizes 1 and 2 pass and the third
      // sample throws at size 3.
      if (samples.size() > static_cast<std::size_t>(maxSamples))
        throw Error(ErrorKind::Limit, "The recording holds more than " + std::to_string(maxSamples) + " samples");
      TSample s;
      s.Speed = ToSingle(static_cast<Extended>(p.Speed) * 3.6L);
      // The mean of two speeds in km/h over dt seconds: 36 and 36 over 2 s give 72 * 2 / 7.2 = 20
      // before the last factor. The sum is rounded to a single once, and that rounded value
      // carries into the next sample, so regrouping the terms can change the bits.
      const float distance = ToSingle((static_cast<Extended>(s.Speed) + previousSpeed) * dt / 7.2L * 1.2966L + running);
      if (distance < running) o.nonDecreasing = false;
      running = distance;
      previousSpeed = s.Speed;
      s.Distance = distance;
      s.AuxValue = p.AuxValue;
      s.IndicationCode = p.Code;
      s.StepValue = p.Step;
      s.Minutes = Low16(p.MinuteOfDay);
      s.Seconds = Low16(p.Seconds);
      samples.push_back(s);
    }
    o.samples = std::move(samples);
  } catch (const Error& e) {
    o.error = e.Message();
    o.line = number;
  }
  return o;
}

Outcome ActualLoad(std::string_view bytes, int32_t maxSamples) {
  Outcome o;
  try {
    Run run = LoadRecordingBytes(bytes, maxSamples);
    o.samples = std::move(run.Samples);
    o.nonDecreasing = run.DistancesNonDecreasing;
  } catch (const Error& e) {
    o.error = e.Message();
    o.line = e.Line();
  }
  return o;
}

// Recordings of a few hundred lines, mostly of the common form, with lines
// that take the full route, fail to read, or overflow scattered among them,
// so that failures fall at every place of a batch.
TEST(TerminatedLine, TheBatchedLoadGivesTheSamplesAndErrorsOfTheRules) {
  FieldMaker maker(1234);
  for (int file = 0; file < 1500; ++file) {
    std::string bytes;
    const int lines = 1 + static_cast<int>(maker.Below(400));
    // Three kinds of odd line share this range, so files run from a few regular lines between odd
    // ones to long unbroken stretches.
    const uint64_t oddEvery = 20 + maker.Below(400);
    int seconds = static_cast<int>(maker.Below(60));
    for (int i = 0; i < lines; ++i) {
      // The second often repeats, which exercises the skipped lines, and now and then falls by
      // about 90, more than the one minute the load adds back.
      if (maker.Below(3) > 0) seconds += static_cast<int>(maker.Below(3)) - (maker.Below(50) == 0 ? 90 : 0);
      std::string line;
      switch (maker.Below(oddEvery)) {
        case 0:
          line = maker.Line();
          break;
        case 1:
          // 3e38 itself fits a single. As the first line, or with a repeated second, it does no
          // harm, because the product is not made.
          line = "3e38#10#30#" + std::to_string(seconds) + "#0#0#0";  // overflows at 3.6
          break;
        case 2:
          line = " 12.5#$A#+3#" + std::to_string(seconds) + "#0#0#1e1";  // valid, full route
          break;
        default:
          line = std::to_string(maker.Below(40)) + "." + std::to_string(maker.Below(100)) + "#10#" +
                 std::to_string(maker.Below(60)) + "#" + std::to_string(seconds) + "#" + std::to_string(maker.Below(8)) +
                 "#" + std::to_string(maker.Below(3)) + "#" + std::to_string(maker.Below(60)) + ".5";
      }
      bytes += line;
      bytes += maker.Below(30) == 0 ? "\r\n" : "\n";
    }
    // The last line then lacks its line feed, and a file ending in "\r\n" keeps a lone '\r'.
    if (maker.Below(10) == 0) bytes.pop_back();
    // Limits below 300 against files of up to 400 lines make some loads stop midway. A limit of 0
    // fails at the first sample.
    const int32_t limit = maker.Below(4) == 0 ? static_cast<int32_t>(maker.Below(300)) : MaxSamples();
    const Outcome expected = ReferenceLoad(bytes, limit);
    const Outcome got = ActualLoad(bytes, limit);
    ASSERT_EQ(got.error, expected.error) << "file " << file;
    ASSERT_EQ(got.line, expected.line) << "file " << file;
    ASSERT_EQ(got.samples.size(), expected.samples.size()) << "file " << file;
    for (std::size_t i = 0; i < got.samples.size(); ++i) {
      // Covers every byte of the struct, the starting sample included, so a field added to TSample
      // must be set in ReferenceLoad as well.
      ASSERT_EQ(std::memcmp(&got.samples[i], &expected.samples[i], sizeof(TSample)), 0) << "file " << file << " sample " << i;
    }
    if (expected.error.empty()) {
      ASSERT_EQ(got.nonDecreasing, expected.nonDecreasing) << "file " << file;
    }
  }
}

}  // namespace
}  // namespace lenta
