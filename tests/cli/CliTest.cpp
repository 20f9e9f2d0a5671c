// Runs the built lenta-cli as a user would and checks its output, its exit
// status and the files it leaves behind.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/RunGenerator.h"
#include "export/PngFile.h"
#include "tests/cli/RunCli.h"

namespace lenta {
namespace {

namespace fs = std::filesystem;
using testing::CliResult;
using testing::ReadText;

// The five lines whose decoding is known to the last bit.
constexpr const char* kWorkedExample =
    "0#10#30#14#0#0#0\n"
    "12.5#10#30#15#1#2#3.5\n"
    "12.5#10#30#15#1#2#3.5\n"
    "13#10#31#0#3#2#4\n"
    "13.5#10#31#1#5#1#4.25\n";

// Five recorded lines give three rows: the first has no row of its own, and the two identical
// lines give one. Speed is the first field times 3.6, so 12.5 becomes 45. The distances fit
// (previous + present first field) × seconds × 0.6483: (0 + 12.5) × 1 gives 8.10375, and (12.5 +
// 13) × 45 adds 743.92425 to reach 752.028. The minutes column counts from midnight, 10 × 60 + 30
// = 630.
constexpr const char* kWorkedExampleCsv =
    "sample,time,speed_kmh,distance_m,aux,indication,step,minutes,seconds\n"
    "1,10:30:15,45,8.10375,3.5,1,2,630,15\n"
    "2,10:31:00,46.8,752.028,4,3,2,631,0\n"
    "3,10:31:01,48.6,769.20795,4.25,5,1,631,1\n";

// Gives each test a fresh folder that holds its recordings, its outputs and the captured standard
// streams. A test writes a recording with Write, starts the program with Run and then asks
// LeftFiles what else has appeared.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lenta-cli-test-XXXXXX").string();
    // The template is overwritten with the name of the folder created, hence the non-const string.
    // A failure here is fatal and keeps the test body from running with an empty dir_.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Path(const std::string& name) const { return dir_ / name; }

  std::string Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the semicolon, so the program started next finds the complete
    // file. Binary mode matters for the control bytes and the missing or blank last lines some
    // tests write.
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name).string();
  }

  // Runs lenta-cli with standard output to `stdoutPath` (a file of the test
  // folder unless given).
  CliResult Run(const std::vector<std::string>& args, const std::string& stdoutPath = {}) const {
    return testing::RunCli(dir_, args, stdoutPath);
  }

  // The files of the test folder other than the captured output.
  std::vector<std::string> LeftFiles() const {
    // The order of a directory listing is unspecified, so callers compare this with an empty list
    // or a list of one name.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      // Besides the two captured streams, names containing ".txt" are skipped, because the tests
      // give their recordings that ending. An output that should be noticed therefore needs
      // another name, such as "out". Folders are skipped too, so a test that makes one has to look
      // inside it itself.
      if (name != "stdout" && name != "stderr" && entry.is_regular_file() && name.find(".txt") == std::string::npos) {
        names.push_back(name);
      }
    }
    return names;
  }

  fs::path dir_;
};

TEST_F(Cli, ExportWritesTheWorkedExampleWithShortestSingles) {
  const std::string run = Write("run.txt", kWorkedExample);
  CliResult r = Run({"export", run});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, kWorkedExampleCsv);
  EXPECT_EQ(r.Err, "");

  // The same table through --output, and nothing on standard output.
  const std::string csv = Path("out.csv").string();
  r = Run({"export", run, "--output", csv});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(ReadText(csv), kWorkedExampleCsv);
  // The finished table is the one new file: a temporary file left beside it would show up in this
  // list.
  EXPECT_EQ(LeftFiles(), std::vector<std::string>{"out.csv"});
}

TEST_F(Cli, ExportWritesTimesWithTwoDigitsAtLeast) {
  // 1092 h 15 min is 65535 minutes; 70000 minutes keep their low 16 bits
  // (4464 = 74:24); a recorded -1 second reads as 65535.
  const std::string run = Write("run.txt",
                                "0#0#0#0#0#0#0\n"
                                "1#0#5#7#0#0#0\n"
                                "1#1092#15#65535#0#0#0\n"
                                "1#1166#40#-1#0#0#0\n");
  CliResult r = Run({"export", run});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The header is read into a variable of its own and not compared; the three rows after it belong
  // to the second, third and fourth recorded lines, as the first line gives no row.
  std::istringstream rows(r.Out);
  std::string header, first, second, third;
  std::getline(rows, header);
  std::getline(rows, first);
  std::getline(rows, second);
  std::getline(rows, third);
  // The prefix is as long as the expected text: the sample number, a comma, the time and its
  // closing comma make 11 characters. Keeping that last comma proves that the seconds end there.
  EXPECT_EQ(first.substr(0, 11), "1,00:05:07,");
  EXPECT_EQ(second.substr(0, 16), "2,1092:15:65535,");
  // The inner rfind finds the last comma and the outer one searches from the character before it,
  // so the text starts at the second-last comma and holds the minutes and seconds columns.
  EXPECT_EQ(third.substr(third.rfind(",", third.rfind(",") - 1)), ",4464,65535");
  EXPECT_EQ(third.substr(0, 14), "3,74:24:65535,");
}

// Holds plain pointers, so the texts must outlive the test registration: they are string literals
// or the static string of LineOverTheLimit. As bytes is turned into a std::string up to its first
// zero byte, a case cannot contain one.
struct LoadFailure {
  const char* name;
  const char* bytes;  // nullptr: the file does not exist
  const char* expected;  // the error line after the file's path
};

// Adds the parameter to the Cli fixture, so each case still gets a folder of its own.
class CliLoadFailure : public Cli, public ::testing::WithParamInterface<LoadFailure> {};

// A first line of one byte more than the longest line a recording may have.
const char* LineOverTheLimit() {
  // Static, because the returned pointer is kept in a test parameter and read long after this
  // call. The line has 1048576 + 1 = 1048577 bytes before its newline, one over the limit named in
  // the message.
  static const std::string bytes = std::string((1 << 20) + 1, '7') + "\n";
  return bytes.c_str();
}

TEST_P(CliLoadFailure, EveryCommandReportsOneLineAndLeavesNoFile) {
  const LoadFailure& c = GetParam();
  // For the missing file a path is formed but nothing is written there. An empty string is
  // different: it creates a file of zero bytes.
  const std::string run = c.bytes ? Write("run.txt", c.bytes) : Path("missing.txt").string();
  const std::string output = Path("out").string();
  const std::vector<std::vector<std::string>> commands = {
      {"export", run}, {"export", run, "--output", output}, {"info", run}, {"render", run, "-o", output}};
  // The four commands share one expected line, so the report may not depend on which command met
  // the fault or on where its output would go.
  for (const auto& command : commands) {
    CliResult r = Run(command);
    EXPECT_EQ(r.Status, 1) << command[0];
    EXPECT_EQ(r.Out, "") << command[0];
    EXPECT_EQ(r.Err, run + c.expected + "\n") << command[0];
    // The output is called "out", without ".txt", so LeftFiles would list it if a failed command
    // had created it. Looking after each command ties a leftover to the one that made it.
    EXPECT_TRUE(LeftFiles().empty()) << command[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliLoadFailure,
    ::testing::Values(
        LoadFailure{"MissingFile", nullptr, ": File not found."},
        LoadFailure{"BlankLastLine", "0#10#30#14#0#0#0\n13#10#31#0#3#2#4\n\n", ":3: '' is not a valid integer value."},
        LoadFailure{"FieldWithTrailingBlank", "0#10#30#14#0#0#0\n13#10#30 #0#3#2#4\n",
                    ":2: '30 ' is not a valid integer value."},
        LoadFailure{"EmptyFile", "", ":1: '' is not a valid integer value."},
        LoadFailure{"Overflow", "0#10#30#14#0#0#0\n1e39#10#30#15#1#2#3.5\n", ":2: Floating point overflow."},
        // Terminal controls in a field reach the terminal escaped, in their
        // 8-bit and UTF-8 forms alike; Cyrillic letters stay as they are.
        LoadFailure{"ControlBytesInAField", "0#10#30#14#0#0#0\n1#\x1B]0;title\x07\xC1\xD7\xC2\x9B#30#15#0#0#0\n",
                    ":2: '\\x1B]0;title\\x07\xC1\xD7\xC2\\x9B' is not a valid integer value."},
        LoadFailure{"LineOverTheLimit", LineOverTheLimit(), ":1: Line too long (over 1048576 bytes)."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cli, ControlBytesOfAFileNameReachTheTerminalEscaped) {
  // Holds an escape character and a newline. Printed raw, the newline would split the report in
  // two; escaped as \x0A it keeps the report to one line.
  const std::string missing = Path("run\x1B[2J\n.txt").string();
  CliResult r = Run({"info", missing});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, Path("run").string() + "\\x1B[2J\\x0A.txt: File not found.\n");
  // The summary names the recording the same way.
  const std::string named = Write("run\x1B[2J.txt", kWorkedExample);
  // Now the file exists, so the name travels through the normal summary on standard output and not
  // through an error message.
  CliResult summary = Run({"info", named});
  ASSERT_EQ(summary.Status, 0) << summary.Err;
  EXPECT_NE(summary.Out.find("recording:        " + Path("run").string() + "\\x1B[2J.txt\n"), std::string::npos)
      << summary.Out;
}

// Outputs the commands refuse, and outputs that cannot be written: one line
// naming the output, exit status 1, and nothing changed.
TEST_F(Cli, RefusedAndFailedOutputsAreReportedAndChangeNothing) {
  const std::string run = Write("run.txt", kWorkedExample);
  fs::create_directory(Path("folder"));
  const std::string folder = Path("folder").string();
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The recording's own path ends in .txt, which is not an extension of either command's formats.
  // The explicit --format gets past that usage check, so that the command reaches the comparison
  // of output and input. On Linux a write to /dev/full fails with errno 28, no space left.
  const std::vector<Case> cases = {
      {{"export", run, "--output", folder}, folder + ": the output is a directory.\n"},
      {{"render", run, "-o", folder}, folder + ": the output is a directory.\n"},
      {{"export", run, "-o", run, "--format", "csv"}, run + ": the output would replace the recording.\n"},
      {{"render", run, "-o", run, "--format", "png"}, run + ": the output would replace the recording.\n"},
      // A full disk is worded alike for every kind of output.
      {{"export", run, "-o", "/dev/full"}, "/dev/full: I/O error 28.\n"},
      {{"render", run, "-o", "/dev/full"}, "/dev/full: I/O error 28.\n"},
  };
  for (const Case& c : cases) {
    CliResult r = Run(c.args);
    EXPECT_EQ(r.Status, 1) << c.err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, c.err);
    EXPECT_TRUE(LeftFiles().empty()) << c.err;
    // LeftFiles does not look into folders, so the folder given as an output is checked separately
    // for partial files.
    EXPECT_TRUE(fs::is_empty(Path("folder")));
    // Compared byte for byte after each case, including those where the recording itself was named
    // as the output.
    EXPECT_EQ(ReadText(run), kWorkedExample);
  }
}

TEST_F(Cli, EveryWriteToStandardOutputIsChecked) {
  const std::string run = Write("run.txt", kWorkedExample);
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"},
                                                                 {"export", "--help"},
                                                                 {"export", run},
                                                                 {"export", run, "-o", "-"},
                                                                 {"info", run},
                                                                 {"render", run, "-o", "-"}}) {
    // Here standard output itself is the full device, unlike the cases that name /dev/full with
    // -o. Even help, which reads no recording, must notice the failed write, and the message calls
    // the target "standard output" whether or not "-" was given.
    CliResult r = Run(args, "/dev/full");
    EXPECT_EQ(r.Status, 1) << args[0];
    EXPECT_EQ(r.Err, "standard output: I/O error 28.\n") << args[0];
  }
}

TEST_F(Cli, ADashIsStandardOutput) {
  const std::string run = Write("run.txt", kWorkedExample);
  CliResult csv = Run({"export", run, "-o", "-"});
  ASSERT_EQ(csv.Status, 0) << csv.Err;
  EXPECT_EQ(csv.Out, kWorkedExampleCsv);
  CliResult png = Run({"render", run, "-o", "-", "--size", "64x48"});
  ASSERT_EQ(png.Status, 0) << png.Err;
  // The image is decoded from the captured text, so a stray message mixed into standard output
  // would spoil the PNG. The width is the one asked for with --size.
  EXPECT_EQ(DecodePng(png.Out).Width, 64);
  // Also shows that "-" did not create a file of that name.
  EXPECT_TRUE(LeftFiles().empty());
}

TEST_F(Cli, UsageErrorsExitWithStatusTwo) {
  const std::string run = Write("run.txt", kWorkedExample);
  const std::string png = Path("out.png").string();
  // Numbers must be taken whole: a unit, a blank in front, a decimal comma or an empty text is
  // refused. 2147483648 is one more than a signed 32-bit integer holds. --down is a switch and
  // takes no value, --whole excludes --offset, and --jobs is refused at 0 and at 257.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate", run},
      {"export"},
      {"export", run, run},
      {"export", run, "--bogus"},
      {"export", run, "--output"},
      {"info", run, "--output", png},
      {"render", run},
      {"render", run, "-o", png, "--scale", "2x"},
      {"render", run, "-o", png, "--scale", ""},
      {"render", run, "-o", png, "--scale", "2147483648"},
      {"render", run, "-o", png, "--offset", "1.5"},
      {"render", run, "-o", png, "--grid-shift", " 3"},
      {"render", run, "-o", png, "--start-km", "12,5"},
      {"render", run, "-o", png, "--size", "985x"},
      {"render", run, "-o", png, "--size", "0x601"},
      {"render", run, "-o", png, "--size", "985x-601"},
      {"render", run, "-o", png, "--down=yes"},
      {"render", run, "-o", png, "--whole", "--offset", "3"},
      // Heights a PNG may not have are refused before anything is drawn.
      {"render", run, "-o", png, "--size", "1x1000001"},
      {"render", run, "-o", png, "--size", "1x204800000"},
      {"render", run, "-o", png, "--whole", "--size", "1x1000001"},
      {"info", run, "--jobs", "0"},
      {"export", run, "--jobs", "257"},
      {"render", run, "-o", png, "--jobs", "x"},
      {"measure", run, "--from", "0", "--to", "1", "-j", "-1"},
  };
  for (const auto& args : cases) {
    // The arguments joined with blanks, so that a failure tells which of the many cases it belongs
    // to.
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    CliResult r = Run(args);
    EXPECT_EQ(r.Status, 2) << shown;
    EXPECT_EQ(r.Out, "") << shown;
    // The usage goes to the error stream here, while standard output stays empty for a program
    // reading it. Help that was asked for goes the other way.
    EXPECT_NE(r.Err.find("Usage:"), std::string::npos) << shown;
    EXPECT_TRUE(LeftFiles().empty()) << shown;
  }
}

// A run large enough to be read, and exported, on several threads, and
// its events and statistics found in parts: every command writes the same
// bytes with --jobs 1, with eight and by default, and fails on a bad line
// with the same report.
TEST_F(Cli, JobsChangeNothingButTheTime) {
  const std::string text = example::GenerateRunLines(100'000, 21);
  const std::string run = Write("long.txt", text);
  // Half the text, the bad line, then the full text again, so that good lines stand on both sides
  // of the fault. The cut falls at whatever byte is halfway, so the bad line may be joined to a
  // cut one. That does not matter, as the reports are compared with each other and not with a
  // fixed text.
  const std::string bad = Write("bad.txt", text.substr(0, text.size() / 2) + "1#2#3#4#x#6#7\n" + text);
  const std::string limits = std::string(LENTA_SOURCE_DIR) + "/examples/limits.csv";
  const std::vector<std::vector<std::string>> commands = {
      {"export", run},
      {"info", run},
      {"events", run, "--limits", limits},
      {"summary", run, "--limits", limits},
      {"summary", bad},
      {"render", run, "-o", "-", "--whole", "--size", "64x200"},
      {"measure", run, "--from", "1", "--to", "20"},
      {"export", bad},
  };
  for (const auto& command : commands) {
    CliResult first;
    // "1" has to come first, since its result is the reference for the two that follow. The empty
    // string stands for leaving --jobs out.
    for (const char* jobs : {"1", "8", ""}) {
      std::vector<std::string> args = command;
      if (*jobs != '\0') args.insert(args.end(), {"--jobs", jobs});
      CliResult r = Run(args);
      if (*jobs == '1') {
        // Guards the comparison: without it, three runs that printed nothing would count as equal.
        // Output and errors are added because the runs on the bad file may report on the error
        // stream alone.
        EXPECT_GT(r.Out.size() + r.Err.size(), 40u) << command[0];
        first = r;
        continue;
      }
      EXPECT_EQ(r.Status, first.Status) << command[0] << " --jobs " << jobs;
      // Compared inside EXPECT_TRUE, so a mismatch prints the command and job count and not two
      // tables made from 100,000 recorded lines.
      EXPECT_TRUE(r.Out == first.Out) << command[0] << " --jobs " << jobs;
      EXPECT_EQ(r.Err, first.Err) << command[0] << " --jobs " << jobs;
    }
  }
}

TEST_F(Cli, HelpGoesToStandardOutput) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"render", "--help"}}) {
    CliResult r = Run(args);
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Out.find("Usage:"), std::string::npos);
    EXPECT_EQ(r.Err, "");
  }
}

TEST_F(Cli, InfoSummarisesTheRun) {
  const std::string run = Write("run.txt", kWorkedExample);
  CliResult r = Run({"info", run});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The figures follow from the worked example: 769.20795 m is shown as 0.769 km, 13.5 × 3.6 gives
  // 48.6 km/h, and the codes are those of the three samples. Each part ends in its newline, so
  // extra digits or a further code would fail.
  for (const char* part : {"samples:          3\n", "first time:       10:30:15\n", "last time:        10:31:01\n",
                           "length:           0.769 km\n", "highest speed:    48.6 km/h\n",
                           "indication codes: 1 3 5\n"}) {
    EXPECT_NE(r.Out.find(part), std::string::npos) << part << " in\n" << r.Out;
  }
}

TEST_F(Cli, TheShippedExampleLoads) {
  // Reads the example in place from the source tree; its first and last times are fixed here, so
  // replacing the file means changing them.
  const std::string example = std::string(LENTA_SOURCE_DIR) + "/examples/run.txt";
  CliResult r = Run({"info", example});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("first time:       09:47:13\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("last time:        11:47:12\n"), std::string::npos) << r.Out;
}

// The options are added after the recording and "-o"; width and height are the size the PNG must
// then have.
struct RenderCase {
  const char* name;
  std::vector<std::string> options;
  int32_t width, height;
};

class CliRender : public Cli, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(CliRender, WritesAPngOfTheImageSize) {
  const RenderCase& c = GetParam();
  const std::string run = Write("run.txt", kWorkedExample);
  const std::string png = Path("view.png").string();
  std::vector<std::string> args{"render", run, "-o", png};
  args.insert(args.end(), c.options.begin(), c.options.end());
  CliResult r = Run(args);
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  // Reading the file back proves that it is a complete image and not just a file with the right
  // name.
  Bitmap image = ReadPng(png);
  EXPECT_EQ(image.Width, c.width);
  EXPECT_EQ(image.Height, c.height);
  // The list must hold the image alone, so a temporary file left by the writer fails the test.
  EXPECT_EQ(LeftFiles(), std::vector<std::string>{"view.png"});
}

// The worked example runs 769.207947 m: 769 pixels at scale 1 and 31 at
// scale 25, plus the origin column and 10 pixels on each side.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliRender,
    ::testing::Values(RenderCase{"Defaults", {}, 985, 601},
                      RenderCase{"AllOptions",
                                 {"--scale", "16", "--start-km", "12.5", "--down", "--real-tape", "--offset", "-40",
                                  "--grid-shift", "-3", "--size", "320x240"},
                                 320, 240},
                      RenderCase{"WholeAtScale1", {"--whole", "--scale", "1"}, 769 + 21, 601},
                      RenderCase{"WholeAtScale25", {"--whole", "--size", "100x300"}, 31 + 21, 300},
                      RenderCase{"WholeAtNegativeScale", {"--whole", "--scale", "-25"}, 31 + 21, 601}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cli, GridShiftPressesMoveTheGridLikeTheStartKilometre) {
  // Start 0.5 km at scale 25 gives the grid phase 20 and the labels 0, 1, 2,
  // ..., the same as start 0 followed by 20 presses of '>'.
  const std::string run = Write("run.txt", kWorkedExample);
  // Two files, of which the second is overwritten by the last render below. Each press moves the
  // grid by one pixel, 25 m at this scale, so 0.5 km takes 500 / 25 = 20 presses.
  const std::string byStart = Path("start.png").string(), byPresses = Path("presses.png").string();
  ASSERT_EQ(Run({"render", run, "-o", byStart, "--start-km", "0.5"}).Status, 0);
  ASSERT_EQ(Run({"render", run, "-o", byPresses, "--grid-shift", "20"}).Status, 0);
  // Compares decoded pixels, so the result does not depend on how the files are compressed.
  EXPECT_TRUE(ReadPng(byStart).Pixels == ReadPng(byPresses).Pixels);
  ASSERT_EQ(Run({"render", run, "-o", byPresses, "--grid-shift", "-20"}).Status, 0);
  // The same number of presses the other way must give another picture, which shows that the sign
  // is heeded and that the equality above is not trivial.
  EXPECT_FALSE(ReadPng(byStart).Pixels == ReadPng(byPresses).Pixels);
}

TEST_F(Cli, RenderChartErrorsLeaveNoFile) {
  const std::string run = Write("run.txt", kWorkedExample);
  const std::string png = Path("view.png").string();
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  // These values are well-formed numbers, so they pass the command line and fail in the chart with
  // status 1 instead of the 2 of a usage error. The message is prefixed with the recording, not
  // the output. 1e39 is beyond the range of a single.
  const std::vector<Case> cases = {
      {{"--scale", "0"}, "Floating point division by zero."},
      {{"--scale", "0", "--whole"}, "Floating point division by zero."},
      {{"--scale", "2000"}, "Division by zero."},
      {{"--start-km", "1e39"}, "Floating point overflow."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"render", run, "-o", png};
    args.insert(args.end(), c.options.begin(), c.options.end());
    CliResult r = Run(args);
    EXPECT_EQ(r.Status, 1) << c.message;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, run + ": " + c.message + "\n");
    EXPECT_TRUE(LeftFiles().empty()) << c.message;
  }
}

TEST_F(Cli, WholeRefusesARunTooWideAndNamesTheScaleThatFits) {
  // 360 km/h with intervals of 1000 s: steps of 64,830 and 129,660 m, a run
  // of 324,150 m, which needs 162,096 pixels at scale 2.
  const std::string run = Write("run.txt",
                                "0#0#0#0#0#0#0\n"
                                "100#0#0#1000#0#0#0\n"
                                "100#0#0#2000#0#0#0\n"
                                "100#0#0#3000#0#0#0\n");
  const std::string png = Path("view.png").string();
  // At scale 1 the picture would need 324,150 + 21 = 324,171 pixels, over the limit of 200,000. At
  // scale 2 it is 162,075 + 21 = 162,096, which fits, so 2 is the scale the message must name.
  CliResult r = Run({"render", run, "-o", png, "--whole", "--scale", "1"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err,
            run + ": The whole run is more than 200000 pixels wide at scale 1; --scale 2 is the smallest that fits.\n");
  EXPECT_TRUE(LeftFiles().empty());
}

// The worked example's samples stand at columns 0, 30 and 31 at scale 25:
// 10:30:15 at 45 km/h, 10:31:00 at 46.8 and 10:31:01 at 48.6.
TEST_F(Cli, MeasurePrintsWhatLiesBetweenTwoKilometres) {
  const std::string run = Write("run.txt", kWorkedExample);
  struct Case {
    std::vector<std::string> options;
    std::string out;
  };
  // The 45 seconds run from 10:30:15 to 10:31:00. The average is that of the recorded speeds, (45
  // + 46.8) / 2 = 45.9, and not distance over time, which would give 60 km/h for 0.750 km.
  const std::string first =
      "distance:       0.750 km\n"
      "time:           0:00:45\n"
      "average speed:  45.9 km/h\n"
      "lowest speed:   45.0 km/h\n"
      "highest speed:  46.8 km/h\n";
  // The second case swaps the places and uses the "=" form, yet expects the same text. Up to 0.77
  // the third sample joins: 770 / 25 = 30.8 falls to column 31. Weighted by time, 45 s at 45.9 and
  // 1 s at 47.7 give 45.94, printed as 45.9; the plain mean of the three speeds would be 46.8.
  // From 0.74 to 0.75 both ends fall on column 30, while the distance is still the 0.010 km asked
  // for.
  const std::vector<Case> cases = {
      {{"--from", "0", "--to", "0.75"}, first},
      {{"--to", "0", "--from=0.75"}, first},
      // Counting down from 1: the grid reads 1 at the start and 0.25 at 750 m.
      {{"--from", "1", "--to", "0.25", "--start-km", "1", "--down"}, first},
      {{"--from", "0", "--to", "0.77"},
       "distance:       0.770 km\n"
       "time:           0:00:46\n"
       "average speed:  45.9 km/h\n"
       "lowest speed:   45.0 km/h\n"
       "highest speed:  48.6 km/h\n"},
      // One sample under both places: no time, so no average.
      {{"--from", "0.74", "--to", "0.75"},
       "distance:       0.010 km\n"
       "time:           0:00:00\n"
       "average speed:  \u2014\n"
       "lowest speed:   46.8 km/h\n"
       "highest speed:  46.8 km/h\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"measure", run};
    args.insert(args.end(), c.options.begin(), c.options.end());
    CliResult r = Run(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, c.out) << c.options[1];
    EXPECT_EQ(r.Err, "");
  }
}

TEST_F(Cli, MeasureRefusesPlacesOutsideTheRunAndBadKilometres) {
  const std::string run = Write("run.txt", kWorkedExample);
  // The reach in the expected message is 0.775 and not 0.769, because it is read from the grid:
  // the last sample stands at column 31, and 31 × 25 m = 775 m.
  CliResult r = Run({"measure", run, "--from", "0", "--to", "5"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "");
  // With the run's reach, as the go-to gives it.
  EXPECT_EQ(r.Err, run + ": kilometre 5 (--to) lies outside the run, which goes from km 0.000 to km 0.775, "
                         "10:30:15 – 10:31:01.\n");
  // Past the grid's last line, 5000 km from the start, the grid reads
  // nothing; a longer run says so. About 30,000 km in 60 samples:
  std::string fast = "0#10#0#0#0#0#0\n";
  // The seconds run from 1 to 60 and are not carried into the minutes, which is why the reach
  // below ends at 10:00:60.
  for (int s = 1; s <= 60; ++s) fast += "400000#10#0#" + std::to_string(s) + "#0#0#0\n";
  const std::string longRun = Write("long.txt", fast);
  // Kilometre 5100 is within this run's length but past the grid, so the message speaks of the
  // grid. In the next call 40000 is past the run as well and the run is named. There the start of
  // 3 moves both the beginning and the end of the grid, to 3 and 5003.
  r = Run({"measure", longRun, "--from", "10", "--to", "5100", "--scale", "1000"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, longRun + ": kilometre 5100 (--to) lies beyond the kilometre grid, which ends at km 5000.\n");
  r = Run({"measure", longRun, "--from", "40000", "--to", "10", "--scale", "1000", "--start-km", "3"});
  EXPECT_EQ(r.Err, longRun + ": kilometre 40000 (--from) lies outside the run, which goes from km 3.000 to beyond "
                             "the end of the grid (km 5003), 10:00:01 – 10:00:60.\n");
  // The grid's last kilometre itself is still accepted.
  r = Run({"measure", longRun, "--from", "10", "--to", "5000", "--scale", "1000"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  r = Run({"measure", run, "--from", "0", "--to", "0.5", "--scale", "0"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, run + ": Floating point division by zero.\n");
  // The first list names its type so that the compiler can deduce the type of the whole sequence;
  // the others then convert to it. The cases are a missing --from, a decimal comma, a missing
  // recording and a start that is not a number. They are usage errors, status 2, unlike the places
  // outside the run above.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"measure", run, "--to", "1"}, {"measure", run, "--from", "1,5", "--to", "1"},
        {"measure", "--from", "0", "--to", "1"}, {"measure", run, "--from", "0", "--to", "1", "--start-km", "x"}}) {
    r = Run(args);
    EXPECT_EQ(r.Status, 2) << args.back();
    EXPECT_NE(r.Err.find("Usage:"), std::string::npos);
  }
}

}  // namespace
}  // namespace lenta
