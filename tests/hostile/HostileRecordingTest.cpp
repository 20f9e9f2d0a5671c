// Hostile recordings: each file of the tables below must either load
// soundly or fail with a clear message that names its line, and after every
// failure the run loaded before must be exactly as it was. The large files
// are written at test time into a temporary folder and removed afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "data/ByteSource.h"
#include "chart/View.h"
#include "data/Error.h"
#include "data/InputFile.h"
#include "data/LineReader.h"
#include "data/Loader.h"
#include "data/ParallelLoader.h"
#include "data/Run.h"
#include "scale/KmInit.h"

namespace lenta {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFormerRun =
    "0#10#30#14#0#0#0\n"
    "12.5#10#30#15#1#2#3.5\n"
    "12.5#10#30#15#1#2#3.5\n"
    "13#10#31#0#3#2#4\n"
    "13.5#10#31#1#5#1#4.25\n";

// A first line that only sets the seconds reference to 0.
constexpr std::string_view kFirst = "0#0#0#0#0#0#0\n";

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "lenta-hostile-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// What the window holds after loading a run and drawing it once: the
// shared run and its view.
struct Held {
  std::shared_ptr<const lenta::Run> run;
  View view;
};

Held FormerState() {
  Held held;
  held.view.Scale = kStartScale;
  KmInit(held.view, held.view.Scale, "12.5", true);
  held.view.ScrollOffset = -7;
  held.run = InstallRun(LoadRecordingBytes(kFormerRun));
  return held;
}

void ExpectSameView(const View& actual, const View& former) {
  EXPECT_EQ(actual.Scale, former.Scale);
  EXPECT_EQ(0, std::memcmp(&actual.GridShift, &former.GridShift, sizeof actual.GridShift));
  EXPECT_EQ(actual.ScrollOffset, former.ScrollOffset);
  EXPECT_EQ(0, std::memcmp(actual.KmPosts.data(), former.KmPosts.data(), sizeof actual.KmPosts));
}

void ExpectSameState(const Held& actual, const Held& former) {
  const lenta::Run& a = *actual.run;
  const lenta::Run& b = *former.run;
  ASSERT_EQ(a.Samples.size(), b.Samples.size());
  EXPECT_EQ(0, std::memcmp(a.Samples.data(), b.Samples.data(), a.Samples.size() * sizeof(TSample)));
  EXPECT_EQ(a.SampleCount, b.SampleCount);
  EXPECT_EQ(a.DistancesNonDecreasing, b.DistancesNonDecreasing);
  ExpectSameView(actual.view, former.view);
}

// What a hostile file must give.
struct Expect {
  bool sound = false;
  int32_t sampleCount = 0;                       // sound: SampleCount after the load
  std::function<void(const lenta::Run&)> check;         // sound: further checks of the table
  std::string message;                           // failure: the message
  int64_t line = 0;                              // failure: the line it names (0: no line)
  int code = 0;                                  // failure: the system code of an I/O error
};

Expect Sound(int32_t sampleCount, std::function<void(const lenta::Run&)> check = {}) {
  Expect e;
  e.sound = true;
  e.sampleCount = sampleCount;
  e.check = std::move(check);
  return e;
}
Expect Fails(std::string message, int64_t line) {
  Expect e;
  e.message = std::move(message);
  e.line = line;
  return e;
}
Expect FailsToOpen(std::string message, int code) {
  Expect e = Fails(std::move(message), 0);
  e.code = code;
  return e;
}
std::string NotAnInteger(std::string_view text) { return "'" + std::string(text) + "' is not a valid integer value"; }
const std::string kOverflow = "Floating point overflow";
constexpr size_t kLineLimit = size_t{1} << 20;
const std::string kLineTooLong = "Line too long (over 1048576 bytes).";

// Loads `path` where the former run is held, as the window does: the run
// replaced on success, its view kept; everything kept on failure.
void LoadAndCheck(const std::string& path, const Expect& expect, int32_t maxSamples = MaxSamples()) {
  const Held former = FormerState();
  Held state = former;
  try {
    state.run = InstallRun(LoadRecordingFile(path, 1, nullptr, maxSamples));
    ASSERT_TRUE(expect.sound) << "loaded, but should fail with \"" << expect.message << "\"";
    const lenta::Run& run = *state.run;
    EXPECT_EQ(run.SampleCount, expect.sampleCount);
    const TSample origin{};
    EXPECT_EQ(0, std::memcmp(&run.Samples[0], &origin, sizeof origin)) << "the origin record is not zero";
    ExpectSameView(state.view, former.view);
    if (expect.check && run.SampleCount == expect.sampleCount) expect.check(run);
  } catch (const Error& e) {
    ASSERT_FALSE(expect.sound) << "failed with \"" << e.Message() << "\" at line " << e.Line();
    EXPECT_EQ(e.Message(), expect.message);
    EXPECT_EQ(e.Line(), expect.line);
    if (expect.code != 0) {
      EXPECT_EQ(e.Code(), expect.code);
    }
    ExpectSameState(state, former);
  }
}

// ---------------------------------------------------------------------------
// Files given by their bytes.

struct ContentCase {
  const char* name;
  std::string bytes;
  Expect expect;
};

std::string Line2(std::string_view second) { return std::string(kFirst) + std::string(second) + "\n"; }

std::function<void(const lenta::Run&)> Aux(float value) {
  return [value](const lenta::Run& s) {
    EXPECT_EQ(s.Samples[1].AuxValue, value);
    EXPECT_FALSE(std::isnan(s.Samples[1].AuxValue));
  };
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

std::string AllBytes() {
  std::string bytes;
  for (int round = 0; round < 4; ++round)
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

const std::vector<ContentCase>& ContentCases() {
  using std::string;
  static const std::vector<ContentCase> cases = {
      // Sizes.
      {"EmptyFile", "", Fails(NotAnInteger(""), 1)},
      {"OneLine", "0#10#30#14#0#0#0", Sound(1)},
      {"OneLineWithItsEnd", "0#10#30#14#0#0#0\n", Sound(1)},
      {"BlankLineAtTheEnd", string(kFormerRun) + "\n", Fails(NotAnInteger(""), 6)},
      {"OnlyLineEnds", "\n\n\n", Fails(NotAnInteger(""), 1)},
      // Garbage.
      {"EveryByteValue", AllBytes(), Fails(NotAnInteger(""), 1)},
      {"EveryByteValueAfterAGoodLine", string(kFirst) + AllBytes(), Fails(NotAnInteger(""), 2)},
      {"HighBytesInTheSecondsField", Line2("1#0#0#\xC0\xFF\xFE#0#0#0"), Fails(NotAnInteger("\xC0\xFF\xFE"), 2)},
      {"ByteOrderMarkBeforeTheFirstLine", "\xEF\xBB\xBF" + string(kFormerRun), Sound(4)},
      // NUL bytes inside fields.
      {"NulInsideTheSpeed", Line2(string("12\0.5#10#30#15#1#2#3.5", 22)), Sound(2, [](const lenta::Run& s) {
         EXPECT_FLOAT_EQ(s.Samples[1].Speed, 12 * 3.6f);
       })},
      {"NulInsideTheHours", Line2(string("12.5#1\0" "0#30#15#1#2#3.5", 22)), Fails(NotAnInteger(string("1\0" "0", 3)), 2)},
      {"NulAsTheCode", Line2(string("12.5#10#30#15#\0#2#3.5", 21)), Fails(NotAnInteger(string("\0", 1)), 2)},
      {"NulInsideTheAuxValue", Line2(string("12.5#10#30#15#1#2#3\0.5", 22)), Sound(2, Aux(3))},
      {"NulAsTheWholeLine", Line2(string("\0", 1)), Fails(NotAnInteger(""), 2)},
      // Whole-number fields at their limits.
      {"MinuteOfDayWraps", Line2("1#2147483647#2147483647#1#0#0#0"), Sound(2, [](const lenta::Run& s) {
         // 2147483647 * 61 mod 2^32 = 2147483587, whose low 16 bits are 65475.
         EXPECT_EQ(s.Samples[1].Minutes, 65475);
       })},
      {"LowestHours", Line2("1#-2147483648#0#1#0#0#0"), Sound(2, [](const lenta::Run& s) {
         EXPECT_EQ(s.Samples[1].Minutes, 0);  // -2^31 * 60 wraps to 0
       })},
      {"HoursJustAboveTheRange", Line2("1#2147483648#0#1#0#0#0"), Fails(NotAnInteger("2147483648"), 2)},
      {"HoursJustBelowTheRange", Line2("1#-2147483649#0#1#0#0#0"), Fails(NotAnInteger("-2147483649"), 2)},
      {"SecondsWrapAcrossTheRange", "0#0#0#2147483647#0#0#0\n1#0#0#-2147483648#0#0#0\n",
       Sound(2, [](const lenta::Run& s) {
         // -2^31 - (2^31 - 1) wraps to an interval of 1 second.
         EXPECT_FLOAT_EQ(s.Samples[1].Distance, 3.6f / 7.2f * 1.2966f);
         EXPECT_EQ(s.Samples[1].Seconds, 0);  // the low 16 bits of -2^31
       })},
      {"HexadecimalEdges", Line2("1#$0#0x0#$000000001#$FFFFFFFF#0x80000000#0"), Sound(2, [](const lenta::Run& s) {
         EXPECT_EQ(s.Samples[1].Seconds, 1);
         EXPECT_EQ(s.Samples[1].IndicationCode, 65535);
         EXPECT_EQ(s.Samples[1].StepValue, 0);
       })},
      {"HexadecimalOfNineDigits", Line2("1#0#0#$100000000#0#0#0"), Fails(NotAnInteger("$100000000"), 2)},
      {"SixteenBitWrap", Line2("1#0#0#65551#-1#70000#0\n1#0#0#65552#65536#-32768#0"), Sound(3, [](const lenta::Run& s) {
         EXPECT_EQ(s.Samples[1].Seconds, 15);
         EXPECT_EQ(s.Samples[1].IndicationCode, 65535);
         EXPECT_EQ(s.Samples[1].StepValue, 4464);
         EXPECT_EQ(s.Samples[2].IndicationCode, 0);
         EXPECT_EQ(s.Samples[2].StepValue, 32768);
       })},
      {"ThousandsOfLeadingZerosInAWholeNumber", Line2("1#" + Repeat('0', 5000) + "5#0#1#0#0#0"),
       Sound(2, [](const lenta::Run& s) { EXPECT_EQ(s.Samples[1].Minutes, 300); })},
      {"ThousandsOfDigitsInAWholeNumber", Line2("1#0#0#" + Repeat('7', 3000) + "#0#0#0"),
       Fails("'" + Repeat('7', 64) + "...' is not a valid integer value", 2)},
      // Real fields at their limits.
      {"AuxJustBelowTheSingleRange", Line2("1#0#0#1#0#0#3.4e38"), Sound(2, Aux(3.4e38f))},
      {"AuxAtTheLargestSingle", Line2("1#0#0#1#0#0#-3.40282346e38"), Sound(2, Aux(-std::numeric_limits<float>::max()))},
      {"AuxBeyondTheSingleRange", Line2("1#0#0#1#0#0#1e39"), Fails(kOverflow, 2)},
      {"NegativeAuxBeyondTheSingleRange", Line2("1#0#0#1#0#0#-1e39"), Fails(kOverflow, 2)},
      {"SpeedBeyondTheSingleRange", Line2("1e39#0#0#1#0#0#0"), Fails(kOverflow, 2)},
      {"SpeedWhoseKmhLeaveTheRange", Line2("3.4e38#0#0#1#0#0#0"), Fails(kOverflow, 2)},
      {"DistanceLeavesTheRange", "0#0#0#0#0#0#0\n9e37#0#0#1#0#0#0\n9e37#0#0#2147483647#0#0#0\n", Fails(kOverflow, 3)},
      {"SmallestDenormal", Line2("1#0#0#1#0#0#1e-45"), Sound(2, Aux(std::numeric_limits<float>::denorm_min()))},
      {"DenormalAux", Line2("1#0#0#1#0#0#1e-40"), Sound(2, Aux(1e-40f))},
      {"BelowTheSmallestDenormal", Line2("1#0#0#1#0#0#-1e-46"), Sound(2, Aux(0))},
      {"NegativeZero", Line2("-0#0#0#1#0#0#-0"), Sound(2, [](const lenta::Run& s) {
         EXPECT_EQ(s.Samples[1].Speed, 0);
         EXPECT_EQ(s.Samples[1].Distance, 0);
         EXPECT_EQ(s.Samples[1].AuxValue, 0);
       })},
      {"ExponentOf5000", Line2("1#0#0#1#0#0#1e5000"), Fails(kOverflow, 2)},
      {"ExponentOf4000", Line2("1#0#0#1#0#0#1e4000"), Fails(kOverflow, 2)},
      {"ExponentOfMinus5000", Line2("1#0#0#1#0#0#1e-5000"), Sound(2, Aux(0))},
      {"ZeroWithAnExponentOf5000", Line2("1#0#0#1#0#0#0e5000"), Sound(2, Aux(0))},
      {"ExponentOfThousandsOfDigits", Line2("1#0#0#1#0#0#1e" + Repeat('9', 5000)), Fails(kOverflow, 2)},
      {"NegativeExponentOfThousandsOfDigits", Line2("1#0#0#1#0#0#1e-" + Repeat('9', 5000)), Sound(2, Aux(0))},
      {"ZeroWithAnExponentOfThousandsOfDigits", Line2("1#0#0#1#0#0#0e" + Repeat('9', 5000)), Sound(2, Aux(0))},
      {"ThousandsOfDigits", Line2("1#0#0#1#0#0#" + Repeat('9', 5000)), Fails(kOverflow, 2)},
      {"ThousandsOfLeadingZeros", Line2("1#0#0#1#0#0#" + Repeat('0', 5000) + "7"), Sound(2, Aux(7))},
      {"ThousandsOfFractionZeros", Line2("1#0#0#1#0#0#0." + Repeat('0', 4999) + "1e5000"), Sound(2, Aux(1))},
      {"ThousandsOfDigitsScaledBack", Line2("1#0#0#1#0#0#1" + Repeat('0', 5000) + "e-5000"), Sound(2, Aux(1))},
      // Line lengths at the limit of 1 MiB, carriage returns not counted.
      {"FieldJustShortOfTheLineLimit", Line2("1#" + Repeat('x', kLineLimit - 16) + "#0#1#0#0#0"),
       Fails("'" + Repeat('x', 64) + "...' is not a valid integer value", 2)},
      {"LineOfTheLimit", Line2("1#0#0#1#0#0#" + Repeat('0', kLineLimit - 13) + "7"), Sound(2, Aux(7))},
      {"LineOfTheLimitWithCarriageReturns", Line2("1#0#0#1#0#0#\r" + Repeat('0', kLineLimit - 13) + "7\r"),
       Sound(2, Aux(7))},
      {"LineOfOneByteOverTheLimit", Line2("1#0#0#1#0#0#" + Repeat('0', kLineLimit - 12) + "7"),
       Fails(kLineTooLong, 2)},
      {"LastLineOverTheLimitWithoutItsEnd", string(kFirst) + Repeat('#', kLineLimit + 1), Fails(kLineTooLong, 2)},
      // Line ends.
      {"CarriageReturnsOnly", [] {
         string s(kFormerRun);
         for (char& c : s)
           if (c == '\n') c = '\r';
         return s;
       }(), Sound(1)},
      {"CarriageReturnsAlone", "\r\r\r", Fails(NotAnInteger(""), 1)},
      {"CarriageReturnInsideAField", Line2("1#1\r0#3\r0#1#0#0#0"), Sound(2, [](const lenta::Run& s) {
         EXPECT_EQ(s.Samples[1].Minutes, 630);
       })},
      {"DoubleCarriageReturnBeforeTheLineFeed", "0#0#0#0#0#0#0\r\r\n1#0#0#1#0#0#0\r\r\n", Sound(2)},
      // The end-of-file mark.
      {"EndOfFileMarkAlone", "\x1A", Fails(NotAnInteger(""), 1)},
      {"EndOfFileMarkOpensTheFile", "\x1A" + string(kFormerRun), Sound(4)},
      {"EndOfFileMarkEndsTheFile", string(kFirst) + "1#0#0#1#0#0#0\n\x1A" "garbage\n\n", Sound(2)},
      {"EndOfFileMarkAfterTheLastLineEnd", string(kFormerRun) + "\x1A", Sound(4)},
      {"EndOfFileMarkInsideAWholeNumber", Line2("1#0#0#1\x1A#0#0#0"), Fails(NotAnInteger("1\x1A"), 2)},
  };
  return cases;
}

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

class HostileContent : public testing::TestWithParam<ContentCase> {
 protected:
  TempDir dir_;
};

TEST_P(HostileContent, LoadsSoundlyOrFailsNamingTheLine) {
  const fs::path path = dir_.Path() / "run.txt";
  WriteFile(path, GetParam().bytes);
  LoadAndCheck(path.string(), GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileContent, testing::ValuesIn(ContentCases()),
                         [](const testing::TestParamInfo<ContentCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Files the system cannot open.

struct PathCase {
  const char* name;
  std::function<std::string(const fs::path& dir)> make;
  Expect expect;
};

const std::vector<PathCase>& PathCases() {
  static const std::vector<PathCase> cases = {
      {"Directory", [](const fs::path& dir) { return dir.string(); }, FailsToOpen("File access denied", 5)},
      {"MissingFile", [](const fs::path& dir) { return (dir / "missing.txt").string(); },
       FailsToOpen("File not found", 2)},
      {"MissingFolder", [](const fs::path& dir) { return (dir / "missing" / "run.txt").string(); },
       FailsToOpen("File not found", 2)},
      {"FileUsedAsAFolder",
       [](const fs::path& dir) {
         WriteFile(dir / "run.txt", kFormerRun);
         return (dir / "run.txt" / "run.txt").string();
       },
       FailsToOpen("File not found", 2)},
      {"EmptyName", [](const fs::path&) { return std::string(); }, FailsToOpen("Invalid filename", 3)},
      {"NameTooLong", [](const fs::path& dir) { return (dir / std::string(300, 'n')).string(); },
       FailsToOpen("Invalid filename", 3)},
  };
  return cases;
}

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class HostilePath : public testing::TestWithParam<PathCase> {
 protected:
  TempDir dir_;
};

TEST_P(HostilePath, FailsWithTheSystemMessage) { LoadAndCheck(GetParam().make(dir_.Path()), GetParam().expect); }

INSTANTIATE_TEST_SUITE_P(Files, HostilePath, testing::ValuesIn(PathCases()),
                         [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// Writes all of `bytes`; false once the reader has gone.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// What a FIFO is fed with, written while a load reads it.
using Feed = std::function<void(int fd)>;

// Feeds the FIFO at `path` from a thread of its own, from the moment a
// reader opens it until the feed is done or the reader has gone. Waits at
// most a minute for the reader, so that a load that never opens the FIFO
// fails the test instead of hanging it.
class Feeder {
 public:
  Feeder(const std::string& path, const Feed& feed) {
    if (!feed) return;
    signal(SIGPIPE, SIG_IGN);
    thread_ = std::thread([path, feed] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      int fd;
      while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (fd < 0) return;
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      feed(fd);
      close(fd);
    });
  }
  ~Feeder() {
    if (thread_.joinable()) thread_.join();
  }
  Feeder(const Feeder&) = delete;
  Feeder& operator=(const Feeder&) = delete;

 private:
  std::thread thread_;
};

// Runs `body` in a child process and returns what it wrote to its pipe;
// `feed`, when given, feeds the FIFO at `fifo` from this process meanwhile.
std::string InChild(const std::function<std::string()>& body, const std::string& fifo = {}, const Feed& feed = {}) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string out;
    try {
      out = body();
    } catch (const Error& e) {
      out = std::string("error: ") + e.Message() + " code " + std::to_string(e.Code()) + " line " + std::to_string(e.Line());
    }
    (void)!write(fds[1], out.data(), out.size());
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  {
    const Feeder feeder(fifo, feed);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " [child died]";
  return out;
}

TEST(HostileFile, WithoutReadPermission) {
  TempDir dir;
  const fs::path path = dir.Path() / "run.txt";
  WriteFile(path, kFormerRun);
  fs::permissions(path, fs::perms::none);
  if (geteuid() != 0) {
    LoadAndCheck(path.string(), FailsToOpen("File access denied", 5));
    return;
  }
  // Root reads any file: try it as an unprivileged user in a child.
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const std::string out = InChild([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return std::string("cannot drop privileges");
    (void)LoadRecordingFile(path.string());
    return std::string("loaded");
  });
  if (out == "cannot drop privileges") GTEST_SKIP() << out;
  EXPECT_EQ(out, "error: File access denied code 5 line 0");
}

TEST(HostileFile, TooManyOpenFiles) {
#ifdef LENTA_SANITIZED
  // The undefined-behaviour checker probes memory through a pipe, which it
  // cannot open once every descriptor is taken.
  GTEST_SKIP() << "needs free descriptors under the sanitizers";
#endif
  TempDir dir;
  const fs::path path = dir.Path() / "run.txt";
  WriteFile(path, kFormerRun);
  const std::string out = InChild([&] {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 64;
    setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<int> held;
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) held.push_back(fd);
    std::string outcome = "loaded";
    int code = 0;
    int64_t line = -1;
    try {
      (void)LoadRecordingFile(path.string());
    } catch (const Error& e) {
      outcome = e.Message();
      code = e.Code();
      line = e.Line();
    }
    // Give the descriptors back before anything else (the sanitizers'
    // runtime needs some to report).
    for (int fd : held) close(fd);
    if (line < 0) return outcome;
    return "error: " + outcome + " code " + std::to_string(code) + " line " + std::to_string(line);
  });
  EXPECT_EQ(out, "error: Too many open files code 4 line 0");
}

// The outcome of a load, for comparing two loads.
struct Outcome {
  std::optional<lenta::Run> run;
  std::string message;
  int64_t line = 0;
  int code = 0;
  MessageId id = MessageId::None;
  std::string subject;
};

Outcome Try(const std::function<lenta::Run()>& load) {
  Outcome o;
  try {
    o.run = load();
  } catch (const Error& e) {
    o.message = e.Message();
    o.line = e.Line();
    o.code = e.Code();
    o.id = e.Id();
    o.subject = e.Subject();
  }
  return o;
}

void ExpectSameOutcome(const Outcome& actual, const Outcome& expected) {
  ASSERT_EQ(actual.run.has_value(), expected.run.has_value()) << actual.message << expected.message;
  if (expected.run) {
    ASSERT_EQ(actual.run->Samples.size(), expected.run->Samples.size());
    EXPECT_EQ(0, std::memcmp(actual.run->Samples.data(), expected.run->Samples.data(),
                             actual.run->Samples.size() * sizeof(TSample)));
    EXPECT_EQ(actual.run->SampleCount, expected.run->SampleCount);
    EXPECT_EQ(actual.run->DistancesNonDecreasing, expected.run->DistancesNonDecreasing);
  } else {
    EXPECT_EQ(actual.message, expected.message);
    EXPECT_EQ(actual.line, expected.line);
    EXPECT_EQ(actual.code, expected.code);
    EXPECT_EQ(actual.id, expected.id);
    EXPECT_EQ(actual.subject, expected.subject);
  }
}

// The load on several threads, from the file's descriptor as the loader
// reads it, with chunks and windows small enough that every file above is
// cut many times, inside its long lines too.
Outcome TryInParallel(const std::string& path, const ParallelLoad& load) {
  return Try([&] {
    const InputFile file(path);
    return LoadRecordingInParallel(FileBytes(file.Fd()), file.KnownSize(), load, MaxSamples());
  });
}

const ParallelLoad kParallelLoads[] = {
    {.Threads = 2, .ChunkBytes = 1},
    {.Threads = 4, .ChunkBytes = 7, .WindowBytes = 4096},
    {.Threads = 16, .ChunkBytes = 64, .WindowBytes = 300},
};

TEST_P(HostileContent, LoadsTheSameOnSeveralThreads) {
  const fs::path path = dir_.Path() / "run.txt";
  WriteFile(path, GetParam().bytes);
  const Outcome one = Try([&] { return LoadRecordingFile(path.string()); });
  for (const ParallelLoad& load : kParallelLoads) {
    SCOPED_TRACE(std::to_string(load.Threads) + " threads, chunks of " + std::to_string(load.ChunkBytes));
    ExpectSameOutcome(TryInParallel(path.string(), load), one);
  }
}

// A 0x1A ends the file at the start of a line after the first; anywhere
// else it is an ordinary character, so the file loads as it does with an
// ordinary letter in its place.
TEST(HostileFile, EndOfFileMarkAtEveryPosition) {
  TempDir dir;
  const fs::path path = dir.Path() / "run.txt";
  std::string crlf(kFormerRun);
  for (size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2) crlf.insert(at, 1, '\r');
  for (const std::string& base : {std::string(kFormerRun), crlf}) {
    for (size_t at = 0; at <= base.size(); ++at) {
      SCOPED_TRACE("0x1A at " + std::to_string(at) + (base.size() == kFormerRun.size() ? " (LF)" : " (CR LF)"));
      std::string marked = base;
      marked.insert(at, 1, '\x1A');
      WriteFile(path, marked);
      const Held former = FormerState();
      Held state = former;
      const Outcome got = Try([&] { return LoadRecordingFile(path.string()); });
      Outcome expected;
      if (at > 0 && base[at - 1] == '\n') {
        expected = Try([&] { return LoadRecordingBytes(std::string_view(base).substr(0, at)); });
      } else {
        std::string lettered = base;
        lettered.insert(at, 1, 'z');
        expected = Try([&] { return LoadRecordingBytes(lettered); });
        for (char& c : expected.message)
          if (c == 'z') c = '\x1A';
      }
      ExpectSameOutcome(got, expected);
      if (got.run) {
        state.run = InstallRun(lenta::Run(*got.run));
      } else {
        ExpectSameState(state, former);
      }
    }
  }
}

TEST(HostileFile, RandomGarbage) {
  TempDir dir;
  const fs::path path = dir.Path() / "run.txt";
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (int round = 0; round < 50; ++round) {
    std::string bytes(kFirst);
    const size_t length = 64 + static_cast<size_t>(round) * 97;
    for (size_t i = 0; i < length; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      bytes += static_cast<char>(seed >> 56);
    }
    WriteFile(path, bytes);
    const Held former = FormerState();
    Held state = former;
    try {
      state.run = InstallRun(LoadRecordingFile(path.string()));
    } catch (const Error& e) {
      const int64_t lines = std::count(bytes.begin(), bytes.end(), '\n') + 1;
      EXPECT_TRUE(e.Kind() == ErrorKind::Convert || e.Kind() == ErrorKind::FloatOverflow) << e.what();
      EXPECT_GE(e.Line(), 2);
      EXPECT_LE(e.Line(), lines);
      ExpectSameState(state, former);
    }
  }
}

// A writer that ends in the middle of a line: the load sees exactly the
// bytes written, so it ends as the same bytes in memory do.
TEST(HostileFile, PipeEndingInTheMiddleOfALine) {
  TempDir dir;
  const fs::path path = dir.Path() / "run.fifo";
  ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
  for (const size_t cut : {kFormerRun.size() - 7, kFormerRun.size() - 21, kFormerRun.size()}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::string_view written = kFormerRun.substr(0, cut);
    std::thread writer([&] {
      const int fd = open(path.c_str(), O_WRONLY);
      if (fd < 0) return;
      (void)!write(fd, written.data(), written.size());
      close(fd);
    });
    const Held former = FormerState();
    Held state = former;
    // A stream keeps to one thread, whatever the count.
    const Outcome got = Try([&] { return LoadRecordingFile(path.string(), cut % 2 == 0 ? 1 : 8); });
    writer.join();
    ExpectSameOutcome(got, Try([&] { return LoadRecordingBytes(written); }));
    if (!got.run) ExpectSameState(state, former);
  }
}

// Lines "1#0#0#S#0#0#0" with S counting 0 to 59 over and over: every line
// after the first is stored. Gives lines `from` to `to` (not included) to
// `sink` in pieces of about a megabyte, until the sink returns false.
void MakeShortLines(int64_t from, int64_t to, const std::function<bool(std::string_view)>& sink) {
  std::string chunk;
  for (int64_t i = from; i < to; ++i) {
    chunk += "1#0#0#";
    chunk += std::to_string(i % 60);
    chunk += "#0#0#0\n";
    if (chunk.size() > (1u << 20)) {
      if (!sink(chunk)) return;
      chunk.clear();
    }
  }
  sink(chunk);
}

// A file of such lines, written in steps.
class ShortLines {
 public:
  explicit ShortLines(const fs::path& path) : out_(path, std::ios::binary) {}
  // Appends lines up to `total` lines in all.
  void WriteUpTo(int64_t total) {
    MakeShortLines(written_, total, [this](std::string_view chunk) {
      out_.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      size_ += static_cast<int64_t>(chunk.size());
      out_.flush();
      return true;
    });
    written_ = std::max(written_, total);
  }
  int64_t Size() const { return size_; }

 private:
  std::ofstream out_;
  int64_t written_ = 0;
  int64_t size_ = 0;
};

// A file cut short, or grown, after it was opened and before the threads
// read it: it loads as it then stands, and no read runs past its end.
TEST(HostileFile, ChangedAfterItWasOpenedForSeveralThreads) {
  TempDir dir;
  const fs::path path = dir.Path() / "run.txt";
  {
    ShortLines lines(path);
    lines.WriteUpTo(200'000);
  }
  std::string whole(static_cast<size_t>(fs::file_size(path)), '\0');
  {
    std::ifstream in(path, std::ios::binary);
    in.read(whole.data(), static_cast<std::streamsize>(whole.size()));
  }
  const size_t cut = whole.size() / 3 + 5;
  for (const bool shrinks : {true, false}) {
    SCOPED_TRACE(shrinks ? "cut short" : "grown");
    WriteFile(path, shrinks ? std::string_view(whole) : std::string_view(whole).substr(0, cut));
    const Outcome got = Try([&] {
      const InputFile file(path.string());
      if (shrinks) {
        fs::resize_file(path, cut);
      } else {
        WriteFile(path, whole);
      }
      return LoadRecordingInParallel(FileBytes(file.Fd()), file.KnownSize(), {.Threads = 8, .ChunkBytes = 4096},
                                     MaxSamples());
    });
    ExpectSameOutcome(got, Try([&] { return LoadRecordingBytes(shrinks ? whole.substr(0, cut) : whole); }));
  }
}

// A file cut short by another program while it is read: the truncation
// happens after the loader's first blocks and long before it reaches the
// cut, so it must load exactly as the bytes before the cut do.
TEST(HostileFile, TruncatedWhileItIsRead) {
  TempDir dir;
  const fs::path path = dir.Path() / "run.txt";
  {
    ShortLines lines(path);
    lines.WriteUpTo(1'000'000);
  }
  const int64_t cut = (int64_t{8} << 20) + 7;
  std::string prefix(static_cast<size_t>(cut), '\0');
  {
    std::ifstream in(path, std::ios::binary);
    in.read(prefix.data(), cut);
  }

  std::atomic<bool> truncatedInTime{false};
  std::atomic<bool> done{false};
  std::thread truncator([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      std::error_code ec;
      for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code linkError;
        if (fs::read_symlink(entry.path(), linkError) != path) continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string key;
        int64_t pos = -1;
        while (info >> key)
          if (key == "pos:" && info >> pos) break;
        if (pos < static_cast<int64_t>(2 * LineReader::kDefaultBlockSize)) continue;
        if (truncate(path.c_str(), cut) == 0 && pos < cut) truncatedInTime = true;
        return;
      }
    }
  });
  const Held former = FormerState();
  Held state = former;
  const Outcome got = Try([&] { return LoadRecordingFile(path.string()); });
  done = true;
  truncator.join();
  if (!truncatedInTime) GTEST_SKIP() << "the load finished before the file could be cut";
  ExpectSameOutcome(got, Try([&] { return LoadRecordingBytes(prefix); }));
  if (!got.run) ExpectSameState(state, former);
}

// ---------------------------------------------------------------------------
// Large files (label "large").

int64_t StatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key) {
      int64_t kib = 0;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

struct Peak {
  std::string outcome;
  int64_t bytes = -1;  // peak resident memory above the resident memory before the load
};

// Loads in a child process on `threads` threads and measures its peak
// resident memory during the load alone; `feed` feeds `path` when it is a
// FIFO.
Peak LoadMeasuringPeak(const std::string& path, const Feed& feed = {}, int threads = 1,
                       int32_t maxSamples = MaxSamples()) {
  const std::string out = InChild([&] {
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
    const int64_t before = StatusKiB("VmRSS:");
    std::string outcome;
    try {
      const lenta::Run run = LoadRecordingFile(path, threads, nullptr, maxSamples);
      outcome = "samples " + std::to_string(run.SampleCount);
    } catch (const Error& e) {
      outcome = std::string("error: ") + e.what() + " line " + std::to_string(e.Line());
    }
    const int64_t peak = StatusKiB("VmHWM:");
    return std::to_string((peak - before) * 1024) + " " + outcome;
  }, path, feed);
  Peak p;
  const size_t space = out.find(' ');
  if (space == std::string::npos) return {out, -1};
  p.bytes = std::stoll(out.substr(0, space));
  p.outcome = out.substr(space + 1);
  return p;
}

constexpr int64_t kSlack = int64_t{16} << 20;  // blocks, code and allocator bookkeeping

// AddressSanitizer keeps freed blocks in quarantine and adds shadow memory,
// so resident sizes say nothing about the loader there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuresMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMeasuresMemory = false;
#else
constexpr bool kMeasuresMemory = true;
#endif
#else
constexpr bool kMeasuresMemory = true;
#endif
constexpr int64_t kLongLine = 200'000'000;

// Writes `before` and then one line of kLongLine bytes: head, fill, tail.
void WriteLongLine(const fs::path& path, std::string_view before, std::string_view head, char fill,
                   std::string_view tail) {
  std::ofstream out(path, std::ios::binary);
  out << before << head;
  const std::string block(1 << 20, fill);
  int64_t left = kLongLine - static_cast<int64_t>(head.size() + tail.size());
  while (left > 0) {
    const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(block.size()));
    out.write(block.data(), n);
    left -= n;
  }
  out << tail << '\n';
  ASSERT_TRUE(out.good());
}

std::function<std::string(const fs::path&)> LongLineFile(std::string_view before, std::string_view head, char fill,
                                                         std::string_view tail) {
  return [=](const fs::path& dir) {
    const fs::path path = dir / "run.txt";
    WriteLongLine(path, before, head, fill, tail);
    return path.string();
  };
}

std::string MakeFifo(const fs::path& dir) {
  const fs::path path = dir / "run.fifo";
  EXPECT_EQ(0, mkfifo(path.c_str(), 0600));
  return path.string();
}

constexpr int64_t kTenMillion = 10'000'000;
// What one line may cost: its text, and as much again while its buffer grows.
constexpr int64_t kOneLine = 2 * int64_t{kLineLimit};
constexpr int64_t kTenMillionSamples = kTenMillion * static_cast<int64_t>(sizeof(TSample));

// Inputs of unbounded or very large size, read from a file, a device or a
// FIFO: each gives its sound result within its memory.
struct LargeInputCase {
  const char* name;
  std::function<std::string(const fs::path& dir)> make;  // makes the input, returns its path
  Feed feed;            // for a FIFO: what is written into it while it is read
  Expect expect;
  int64_t peakBytes;    // the most resident memory the load may take
};

const std::vector<LargeInputCase>& LargeInputCases() {
  static const std::vector<LargeInputCase> cases = {
      // No line feed at all: the load stops at the line limit.
      {"DeviceOfEndlessZeros", [](const fs::path&) { return std::string("/dev/zero"); }, {}, Fails(kLineTooLong, 1),
       kOneLine + kSlack},
      {"FifoWithoutALineFeedAfterTheFirstLine", MakeFifo,
       [](int fd) {
         if (!WriteAll(fd, kFirst)) return;
         const std::string block(1 << 16, 'a');
         for (int i = 0; i < 1024; ++i)
           if (!WriteAll(fd, block)) return;
       },
       Fails(kLineTooLong, 2), kOneLine + kSlack},
      // A 200 MB line, one field without a separator or a stored line whose
      // auxiliary value is 7 after 200 MB of zeros.
      {"SingleLineOf200MB", LongLineFile("", "", 'a', ""), {}, Fails(kLineTooLong, 1), kOneLine + kSlack},
      {"StoredLineOf200MB", LongLineFile(kFirst, "25#10#30#15#1#2#", '0', "7"), {}, Fails(kLineTooLong, 2),
       kOneLine + kSlack},
      // Ten million lines through a FIFO, whose size the load cannot know:
      // 20 bytes a sample, as from a file.
      {"TenMillionLinesThroughAFifo", MakeFifo,
       [](int fd) { MakeShortLines(0, kTenMillion, [fd](std::string_view chunk) { return WriteAll(fd, chunk); }); },
       Sound(static_cast<int32_t>(kTenMillion),
             [](const lenta::Run& s) {
               EXPECT_EQ(s.Samples.back().Seconds, (kTenMillion - 1) % 60);
               EXPECT_TRUE(s.DistancesNonDecreasing);
             }),
       kTenMillionSamples + kSlack},
  };
  return cases;
}

void PrintTo(const LargeInputCase& c, std::ostream* os) { *os << c.name; }

class HostileLargeInput : public testing::TestWithParam<LargeInputCase> {
 protected:
  TempDir dir_;
};

TEST_P(HostileLargeInput, GivesItsSoundResultWithinItsMemory) {
  const LargeInputCase& c = GetParam();
  const std::string path = c.make(dir_.Path());
  {
    const Feeder feeder(path, c.feed);
    LoadAndCheck(path, c.expect);
  }
  const std::string outcome = c.expect.sound ? "samples " + std::to_string(c.expect.sampleCount)
                                             : "error: " + c.expect.message + " line " + std::to_string(c.expect.line);
  // On one thread, and on eight, which read a regular file in windows and
  // carry a long line from one window to the next.
  for (const int threads : {1, 8}) {
    const Peak peak = LoadMeasuringPeak(path, c.feed, threads);
    std::cout << "[ peak     ] " << c.name << ", " << threads << " threads: " << peak.bytes / (1 << 20) << " MiB ("
              << peak.outcome << ")\n";
    RecordProperty(threads == 1 ? "PeakBytes" : "PeakBytesOnEightThreads", std::to_string(peak.bytes));
    EXPECT_EQ(peak.outcome, outcome);
    if (kMeasuresMemory) {
      EXPECT_LE(peak.bytes, c.peakBytes);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, HostileLargeInput, testing::ValuesIn(LargeInputCases()),
                         [](const testing::TestParamInfo<LargeInputCase>& info) { return std::string(info.param.name); });

TEST(HostileLargeFile, TheTableLimitAndOneMore) {
  // A limit of ten million samples, as a machine of 220 MB of memory sets.
  constexpr int32_t kMaxSamples = 10'000'000;
  TempDir dir;
  const fs::path path = dir.Path() / "run.txt";
  const int64_t limitLines = int64_t{kMaxSamples} + 1;  // the first line stores no sample
  int64_t limitSize = 0;
  int64_t belowSize = 0;
  {
    ShortLines lines(path);
    lines.WriteUpTo(limitLines - 1);
    belowSize = lines.Size();
    lines.WriteUpTo(limitLines);
    limitSize = lines.Size();
    lines.WriteUpTo(limitLines + 1);
  }

  // One sample more than the table holds.
  LoadAndCheck(path.string(),
               Fails("The recording holds more than " + std::to_string(kMaxSamples) + " samples", limitLines + 1),
               kMaxSamples);
  ExpectSameOutcome(Try([&] { return LoadRecordingFile(path.string(), 8, nullptr, kMaxSamples); }),
                    Try([&] { return LoadRecordingFile(path.string(), 1, nullptr, kMaxSamples); }));
  const Peak over = LoadMeasuringPeak(path.string(), {}, 1, kMaxSamples);

  // Exactly the table's limit.
  fs::resize_file(path, static_cast<uintmax_t>(limitSize));
  LoadAndCheck(path.string(), Sound(kMaxSamples + 1, [](const lenta::Run& s) {
    EXPECT_EQ(s.Samples.back().Seconds, kMaxSamples % 60);
    EXPECT_TRUE(s.DistancesNonDecreasing);
    EXPECT_GT(s.LastDistance(), 0);
  }), kMaxSamples);
  const Peak atLimit = LoadMeasuringPeak(path.string(), {}, 1, kMaxSamples);
  // On eight threads: the table, the window and its parsed lines, at most
  // 24 bytes a sample.
  const Peak atLimitOnEight = LoadMeasuringPeak(path.string(), {}, 8, kMaxSamples);

  // 10,000,000 lines: one sample below the limit.
  fs::resize_file(path, static_cast<uintmax_t>(belowSize));
  LoadAndCheck(path.string(), Sound(kMaxSamples), kMaxSamples);

  const int64_t table = int64_t{kMaxSamples + 1} * static_cast<int64_t>(sizeof(TSample));
  std::cout << "[ peak     ] " << limitLines << " lines (" << limitSize / (1 << 20) << " MiB file): "
            << atLimit.bytes / (1 << 20) << " MiB, table " << table / (1 << 20) << " MiB (" << atLimit.outcome
            << ")\n"
            << "[ peak     ] " << limitLines + 1 << " lines: " << over.bytes / (1 << 20) << " MiB (" << over.outcome
            << ")\n";
  std::cout << "[ peak     ] " << limitLines << " lines on eight threads: " << atLimitOnEight.bytes / (1 << 20)
            << " MiB (" << atLimitOnEight.outcome << ")\n";
  RecordProperty("PeakBytesAtTheLimit", std::to_string(atLimit.bytes));
  RecordProperty("PeakBytesOverTheLimit", std::to_string(over.bytes));
  RecordProperty("PeakBytesAtTheLimitOnEightThreads", std::to_string(atLimitOnEight.bytes));
  EXPECT_EQ(atLimit.outcome, "samples " + std::to_string(kMaxSamples + 1));
  EXPECT_EQ(atLimitOnEight.outcome, atLimit.outcome);
  if (kMeasuresMemory) {
    EXPECT_LE(atLimit.bytes, table + kSlack);
    EXPECT_LE(over.bytes, table + kSlack);
    EXPECT_LE(atLimitOnEight.bytes, int64_t{24} * kMaxSamples);
  }
}

}  // namespace
}  // namespace lenta
