// lenta-cli with --calibration: the true kilometre in every command that
// shows kilometres, and a calibration that does not fit refused by its line.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/RunCli.h"

namespace lenta {
namespace {

namespace fs = std::filesystem;
using testing::CliResult;
using testing::ReadText;

// The numbers the tests below expect, such as samples 1 to 7178, km 112.400 and 9.834 recorded
// kilometres, come from these two example files, so a change to either file means new numbers
// here.
const std::string kRun = std::string(LENTA_SOURCE_DIR) + "/examples/run.txt";
const std::string kCalibration = std::string(LENTA_SOURCE_DIR) + "/examples/calibration.csv";

// Gives each test a folder of its own, which is also handed to RunCli. Calibrations and outputs
// are put there through Path and Write, and TearDown removes the folder with whatever a command
// left in it.
class CalibrationCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six trailing X in place, so the pattern has to be a writable string
    // ending in them. The string then holds the real folder name, which is why dir_ is set after
    // the call.
    std::string pattern = (fs::temp_directory_path() / "lenta-calibration-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned to a caller that starts the command. Binary mode keeps the
    // bytes as given.
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  CliResult Run(const std::vector<std::string>& args) const { return testing::RunCli(dir_, args); }

  fs::path dir_;
};

// Splits output in which each line ends in a newline. The newline is dropped and the end of the
// text adds no empty entry: "a\nb\n" gives two lines, and an empty text gives none.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST_F(CalibrationCli, ExportAddsTheTrueKilometreAndLeavesTheOtherColumns) {
  const CliResult plain = Run({"export", kRun});
  const CliResult calibrated = Run({"export", kRun, "--calibration", kCalibration, "--jobs", "3"});
  ASSERT_EQ(calibrated.Status, 0) << calibrated.Err;
  const std::vector<std::string> a = LinesOf(plain.Out);
  const std::vector<std::string> b = LinesOf(calibrated.Out);
  // Fatal on a mismatch, because the loop below indexes both lists with one counter.
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(b[0], a[0] + ",km");
  // Cutting at the last comma takes off the added km column; what remains must equal the
  // uncalibrated row, character for character.
  for (size_t i = 1; i < a.size(); ++i) ASSERT_EQ(b[i].substr(0, b[i].rfind(',')), a[i]) << i;
  // The first sample stands at 0 m, the calibration's first point.
  EXPECT_EQ(b[1].substr(b[1].rfind(',') + 1), "112.400");
}

TEST_F(CalibrationCli, MeasurePrintsTheTrueDistanceAndTheRecordedOne) {
  const CliResult r = Run({"measure", kRun, "--from", "150", "--to", "160", "--calibration", kCalibration});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<std::string> lines = LinesOf(r.Out);
  // Six lines are required before lines[5] is read.
  ASSERT_EQ(lines.size(), 6u) << r.Out;
  EXPECT_EQ(lines[0], "distance:       10.000 km");
  // Ten true kilometres here are 9.834 recorded ones.
  EXPECT_EQ(lines[5], "recorded:       9.834 km");
  // Without a calibration the "recorded:" line is absent, which leaves five.
  EXPECT_EQ(LinesOf(Run({"measure", kRun, "--from", "150", "--to", "160"}).Out).size(), 5u);
}

// With a calibration, --start-km 3.7 and no start at all must give byte-identical images. The
// third image, drawn without a calibration, must differ; otherwise the equality could also come
// from both options being ignored.
TEST_F(CalibrationCli, TheStartKilometreNoLongerMovesTheGrid) {
  const std::string a = Path("a.png");
  const std::string b = Path("b.png");
  const std::string plain = Path("plain.png");
  ASSERT_EQ(Run({"render", kRun, "-o", a, "--calibration", kCalibration, "--start-km", "3.7"}).Status, 0);
  ASSERT_EQ(Run({"render", kRun, "-o", b, "--calibration", kCalibration}).Status, 0);
  ASSERT_EQ(Run({"render", kRun, "-o", plain}).Status, 0);
  EXPECT_EQ(ReadText(a), ReadText(b));
  EXPECT_NE(ReadText(a), ReadText(plain));
}

TEST_F(CalibrationCli, PrintTakesItsRangeInTrueKilometres) {
  const std::string pdf = Path("out.pdf");
  CliResult r = Run({"print", kRun, "-o", pdf, "--calibration", kCalibration, "--from", "300", "--to", "310"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  // Beyond the run's true kilometres (112.4 to 318.5).
  r = Run({"print", kRun, "-o", pdf, "--calibration", kCalibration, "--from", "320"});
  // A range that is well formed but misses the run is a failure of the command, status 1. The
  // reversed range further down counts as a usage error, status 2.
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("lies outside the run, which spans km 112.400 to 318.5"), std::string::npos) << r.Err;
  // The calibration counts up, so a range from high to low is the wrong way.
  r = Run({"print", kRun, "-o", pdf, "--calibration", kCalibration, "--from", "310", "--to", "300"});
  EXPECT_EQ(r.Status, 2);
}

TEST_F(CalibrationCli, EveryCommandRefusesACalibrationThatDoesNotFitByItsLine) {
  const std::string outside = Write("outside.csv", "sample,km\n1,10\n99999,20\n");
  const std::string bad = Write("bad.csv", "time,km\n09:50:00,10\n9.5,20\n");
  const std::string out = Path("out");
  const std::vector<std::vector<std::string>> commands = {
      {"render", kRun, "-o", out + ".png"}, {"print", kRun, "-o", out + ".pdf"},
      {"measure", kRun, "--from", "1", "--to", "2"}, {"export", kRun},
      {"events", kRun}, {"summary", kRun}};
  // Taken by value, since the calibration option is appended to each command.
  for (std::vector<std::string> args : commands) {
    const bool many = args[0] == "events" || args[0] == "summary";
    args.push_back("--calibration");
    args.push_back(outside);
    CliResult r = Run(args);
    EXPECT_EQ(r.Status, 1) << args[0];
    const std::string named =
        outside + ":3: the calibration's sample 99999 lies outside the run, which has samples 1 to 7178.\n";
    // For events and summary, a misfit between calibration and run is prefixed with the recording
    // it concerns. The unreadable time below belongs to the calibration alone, so there the
    // message is the same for each command.
    EXPECT_EQ(r.Err, many ? kRun + ": " + named : named) << args[0];
    // The last argument is the calibration's path, so replacing it reruns the same command with
    // the other file.
    args.back() = bad;
    r = Run(args);
    EXPECT_EQ(r.Status, 1) << args[0];
    EXPECT_EQ(r.Err, bad + ":3: '9.5' is not a valid time.\n") << args[0];
    // Checked after both runs: a file left by the first would still be here.
    EXPECT_FALSE(fs::exists(out + ".png") || fs::exists(out + ".pdf")) << args[0];
  }
}

// A place given twice is the file's own fault, told before any recording
// is read: here the recording is not even there.
TEST_F(CalibrationCli, TheFilesOwnFaultsComeBeforeTheRecording) {
  const std::string missing = Path("missing.txt");
  // In twice.csv the third point repeats the time of the first, and the later line, 4, is the one
  // named. In order.csv, sorted by distance, the points 0, 1000 and 5000 m carry kilometres 1, 4
  // and 3, which rise and then fall.
  const struct {
    const char* Name;
    const char* Text;
    const char* Message;
  } cases[] = {
      {"twice.csv", "time,km\n10:00:00,1\n11:00:00,2\n10:00:00,3\n",
       ":4: this point of the calibration stands at the recorded distance of another.\n"},
      {"order.csv", "distance_m,km\n0,1\n5000,3\n1000,4\n",
       ":4: this point of the calibration is out of order: the kilometres must rise or fall strictly with the "
       "recorded distance.\n"},
  };
  for (const auto& c : cases) {
    const std::string file = Write(c.Name, c.Text);
    const CliResult r = Run({"export", missing, "--calibration", file});
    EXPECT_EQ(r.Status, 1) << c.Name;
    // The message opens with the calibration's path. Had the recording been opened first, it would
    // name missing.txt instead.
    EXPECT_EQ(r.Err, file + c.Message) << c.Name;
  }
}

}  // namespace
}  // namespace lenta
