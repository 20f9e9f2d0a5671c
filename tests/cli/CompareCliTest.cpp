// lenta-cli compare, and the comparison run of render and print, run as a
// user runs them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/Colors.h"
#include "export/PngFile.h"
#include "tests/cli/RunCli.h"
#include "tests/data/TempDir.h"

namespace lenta {
namespace {

// Starts the command line program with argument lists and checks its exit status, standard output,
// standard error and the files it writes. The example run often stands on both sides of a
// comparison, so the right answer is known beforehand: no time lost when the kilometres agree, a
// fixed shift when one side starts elsewhere. A test builds its arguments from the fixture's
// paths, runs them in the fixture's directory and splits the output into rows. Status 1 is
// expected for input that cannot be used, status 2 for a refused command line.
const std::string kExampleRun = std::string(LENTA_SOURCE_DIR) + "/examples/run.txt";
// The line feed belongs to the constant, so starts_with proves that no column follows delta_s. As
// delta_s comes last, a row that loses no time is known by its ending.
constexpr std::string_view kHeader = "km,time,other_time,speed_kmh,other_speed_kmh,elapsed_s,other_elapsed_s,delta_s\n";

using Result = testing::CliResult;

// GoogleTest builds a new fixture for each test, so a test has a directory of its own and may
// reuse a file name from another test.
class CompareCli : public ::testing::Test {
 protected:
  // Only joins the name to the directory and creates nothing, so it also serves for files that
  // have to be missing, such as none.csv.
  std::string Path(const std::string& name) const { return (dir_.Path() / name).string(); }
  Result Run(const std::vector<std::string>& args) const { return testing::RunCli(dir_.Path(), args); }

  testing::TempDir dir_;
};

// std::getline yields no empty last line after a closing line feed, so the size is the number of
// rows. Empty text gives an empty vector; callers therefore assert the status or the size before
// they index.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(CompareCli, TheSameRunTwiceLosesNoTimeAtAnyKilometre) {
  // The example run covers km 0 to 202.313: 203 whole kilometres.
  const Result r = Run({"compare", kExampleRun, kExampleRun});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  ASSERT_TRUE(r.Out.starts_with(kHeader));
  const auto lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 1u + 203u);
  EXPECT_EQ(lines[1], "0.000,09:47:13,09:47:13,0.0,0.0,0.0,0.0,0.0");
  // 99.8 s after 09:47:13 is still within 09:48:52: the clock time drops the fraction, where
  // rounding would show 09:48:53.
  EXPECT_TRUE(lines[2].starts_with("1.000,09:48:52,09:48:52,68.6,68.6,99.8,99.8,")) << lines[2];
  // Starts at 1 to pass over the header. The comma in the ending matters: it rejects 10.0 and also
  // -0.0.
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].ends_with(",0.0")) << lines[i];

  // JSON lines have no header, so the first line is already the row of kilometre 0.
  const Result json = Run({"compare", kExampleRun, kExampleRun, "--format", "jsonl", "--step", "50"});
  ASSERT_EQ(json.Status, 0) << json.Err;
  EXPECT_EQ(Lines(json.Out).front(),
            "{\"km\":0.000,\"time\":\"09:47:13\",\"other_time\":\"09:47:13\",\"speed_kmh\":0.0,"
            "\"other_speed_kmh\":0.0,\"elapsed_s\":0.0,\"other_elapsed_s\":0.0,\"delta_s\":0.0}");
  EXPECT_EQ(Lines(json.Out).size(), 5u);  // 0, 50, 100, 150, 200
}

TEST_F(CompareCli, TheOtherRunCountsItsOwnKilometres) {
  // Started at km 3, the other run passes km 3 when the main run leaves km 0
  // behind, and runs three kilometres ahead of it all the way.
  const Result r = Run({"compare", kExampleRun, kExampleRun, "--other-start-km", "3", "--output", Path("t.jsonl")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // No --format is given, yet JSON objects are expected: the ending .jsonl of the output name has
  // to select the format.
  const auto lines = Lines(testing::ReadText(Path("t.jsonl")));
  ASSERT_EQ(lines.size(), 200u);  // km 3 to 202
  EXPECT_TRUE(lines[0].starts_with("{\"km\":3.000,\"time\":\"09:49:57\",\"other_time\":\"09:47:13\"")) << lines[0];

  // Counted down from its end the same run passes the same kilometres the
  // other way: the first row of MAIN counting down is where both start.
  const Result down = Run({"compare", kExampleRun, kExampleRun, "--start-km", "202.313", "--down",
                           "--other-start-km", "0", "--step", "100"});
  ASSERT_EQ(down.Status, 0) << down.Err;
  const auto rows = Lines(down.Out);
  // The header and kilometres 200, 100 and 0. Rows fall on multiples of the step, so the start at
  // 202.313 gets none of its own.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(rows[1].starts_with("200.000,09:4")) << rows[1];
  EXPECT_TRUE(rows[3].starts_with("0.000,")) << rows[3];
}

// Each run maps through its own calibration: a one-point calibration at the
// start is the start kilometre by another name, and a run compared with
// itself through the same calibration loses no time at any true kilometre.
TEST_F(CompareCli, EachRunTakesItsOwnCalibration) {
  const std::string shift = Path("shift.csv");
  // The one point says that distance 0 m is km 3, which is what --other-start-km 3 says. The whole
  // outputs can therefore be compared byte for byte.
  std::ofstream(shift) << "distance_m,km\n0,3\n";
  const Result byStart = Run({"compare", kExampleRun, kExampleRun, "--other-start-km", "3"});
  const Result byCalibration = Run({"compare", kExampleRun, kExampleRun, "--other-calibration", shift});
  ASSERT_EQ(byStart.Status, 0) << byStart.Err;
  ASSERT_EQ(byCalibration.Status, 0) << byCalibration.Err;
  EXPECT_EQ(byCalibration.Out, byStart.Out);

  const std::string calibration = std::string(LENTA_SOURCE_DIR) + "/examples/calibration.csv";
  const Result both =
      Run({"compare", kExampleRun, kExampleRun, "--calibration", calibration, "--other-calibration", calibration});
  ASSERT_EQ(both.Status, 0) << both.Err;
  const auto lines = Lines(both.Out);
  // Guards the lines below: lines[1] must exist, and the loop over the rows must not pass for want
  // of rows.
  ASSERT_GT(lines.size(), 100u);
  EXPECT_TRUE(lines[1].starts_with("113.000,")) << lines[1];  // the first whole true kilometre after 112.4
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].ends_with(",0.0")) << lines[i];

  const Result refused = Run({"compare", kExampleRun, kExampleRun, "--other-calibration", Path("none.csv")});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("none.csv"), std::string::npos) << refused.Err;
}

// From the start of the stretch both cover, whatever the rows between.
TEST_F(CompareCli, TheTimeLostAtAKilometreDoesNotDependOnTheStep) {
  std::string at100;
  // 100 is a whole multiple of each of these steps (400 times 0.25, for instance), so the row
  // searched for exists in every output.
  for (const char* step : {"1", "0.5", "0.1", "0.25"}) {
    const Result r = Run({"compare", kExampleRun, kExampleRun, "--other-start-km", "0.37", "--step", step});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto lines = Lines(r.Out);
    const auto row =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("100.000,"); });
    ASSERT_NE(row, lines.end()) << step;
    // The first step's row becomes the reference for the later ones, which must match it in all
    // columns and not just in the time lost.
    if (at100.empty()) at100 = *row;
    EXPECT_EQ(*row, at100) << step;
  }
  // Without a time difference at km 100 the rows could agree trivially. The offset of 0.37 km
  // makes sure there is one to compare.
  EXPECT_FALSE(at100.ends_with(",0.0")) << at100;
}

TEST_F(CompareCli, AMainRunWithACalibrationAndAnOtherWithoutIsWarnedOf) {
  const std::string calibration = std::string(LENTA_SOURCE_DIR) + "/examples/calibration.csv";
  const std::string warning = kExampleRun + ": warning: compared without a calibration against a main run with one";
  struct Case {
    std::vector<std::string> Args;
    bool Warned;
  };
  // The warning needs both halves: a calibration for the main run and none for the other. The
  // reverse, with only the other run calibrated, stays silent, and render with --compare warns as
  // compare does.
  const Case cases[] = {
      {{"compare", kExampleRun, kExampleRun, "--calibration", calibration}, true},
      {{"render", kExampleRun, "-o", Path("c.png"), "--calibration", calibration, "--compare", kExampleRun}, true},
      {{"compare", kExampleRun, kExampleRun, "--calibration", calibration, "--other-calibration", calibration}, false},
      {{"compare", kExampleRun, kExampleRun, "--other-calibration", calibration}, false},
      {{"compare", kExampleRun, kExampleRun}, false},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.Args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err.starts_with(warning), c.Warned) << r.Err;
    // One line, and the comparison is written as without it.
    if (c.Warned) {
      // The first line feed is also the last character, so there is exactly one line.
      EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
    }
  }
}

TEST_F(CompareCli, MessagesNameTheRunAndTheOptionGiven) {
  // A calibration of the whole example run does not fit its first 3000 lines.
  std::string shortRun;
  {
    std::istringstream lines(testing::ReadText(kExampleRun));
    std::string line;
    // The count is tested before std::getline reads, so no line beyond the 3000th is taken.
    // std::getline strips the line feed, hence it is put back.
    for (int n = 0; n < 3000 && std::getline(lines, line); ++n) shortRun += line + "\n";
  }
  const std::string shorter = Path("short.txt");
  std::ofstream(shorter) << shortRun;
  const std::string calibration = std::string(LENTA_SOURCE_DIR) + "/examples/calibration.csv";
  const Result outside = Run({"compare", kExampleRun, shorter, "--other-calibration", calibration});
  EXPECT_EQ(outside.Status, 1);
  // Only the other run is the shortened one, so its path in the message shows that the calibration
  // was held against the right run. The text begins with the calibration file and the line of the
  // point that does not fit.
  EXPECT_TRUE(outside.Err.starts_with(calibration + ":3: the calibration's distance 98000 m lies outside the run of " +
                                      shorter + ", which reaches from 0 m to "))
      << outside.Err;

  // --other-start-km falls back on --start-km; a refusal names the one given.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"compare", kExampleRun, kExampleRun, "--start-km", "1e39"},
           {"render", kExampleRun, "-o", Path("o.png"), "--start-km", "1e39", "--compare", kExampleRun},
       }) {
    const Result r = Run(args);
    // A start kilometre that overflows counts as a bad command line and gives status 2, unlike the
    // calibration that does not fit above, which gives 1.
    EXPECT_EQ(r.Status, 2) << args[0];
    EXPECT_TRUE(r.Err.starts_with("lenta-cli: --start-km 1e39: Floating point overflow")) << r.Err;
  }
  const Result other = Run({"compare", kExampleRun, kExampleRun, "--other-start-km", "1e39"});
  EXPECT_TRUE(other.Err.starts_with("lenta-cli: --other-start-km 1e39: Floating point overflow")) << other.Err;
}

TEST_F(CompareCli, RunsWithNothingInCommonAndBadOptionsAreRefused) {
  const Result r = Run({"compare", kExampleRun, kExampleRun, "--other-start-km", "300"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "");
  // The other run covers the same 202.313 km from 300, hence 502.313, and the ranges 0 to 202.313
  // and 300 to 502.313 do not meet.
  EXPECT_EQ(r.Err, kExampleRun + ": The runs have no kilometre in common (km 0.000–202.313, 300.000–502.313)\n");

  const std::string png = Path("out.png");
  // The last two cases give options of the other run without --compare, which render and print
  // refuse.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"compare", kExampleRun},
           {"compare", kExampleRun, kExampleRun, kExampleRun},
           {"compare", kExampleRun, kExampleRun, "--step", "0"},
           {"compare", kExampleRun, kExampleRun, "--step", "-1"},
           {"compare", kExampleRun, kExampleRun, "--step", "one"},
           {"compare", kExampleRun, kExampleRun, "--format", "xml"},
           {"compare", kExampleRun, kExampleRun, "--other-start-km", "x"},
           {"render", kExampleRun, "-o", png, "--other-down"},
           {"print", kExampleRun, "-o", Path("out.pdf"), "--other-start-km", "1"},
       }) {
    const Result bad = Run(args);
    EXPECT_EQ(bad.Status, 2) << args.back();
    // Matters for the render case, the one that names this path: a refused command line must leave
    // no image behind.
    EXPECT_FALSE(std::filesystem::exists(png));
  }
}

TEST_F(CompareCli, RenderLaysTheOtherRunOverTheChart) {
  // The colour is made opaque by setting the top eight bits. Pixels are compared for equality, so
  // one blended with its neighbours is not counted.
  constexpr uint32_t kOverlay = 0xFF000000u | kComparisonColor;
  auto overlayPixels = [](const Bitmap& image) {
    int64_t n = 0;
    for (uint32_t p : image.Pixels) n += p == kOverlay;
    return n;
  };
  const std::string plain = Path("plain.png"), compared = Path("compared.png");
  ASSERT_EQ(Run({"render", kExampleRun, "-o", plain, "--scale", "200"}).Status, 0);
  const Result r = Run({"render", kExampleRun, "-o", compared, "--scale", "200", "--compare", kExampleRun,
                        "--other-start-km", "2"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The plain chart must be free of this colour, or the count in the compared chart would prove
  // nothing about the other run.
  EXPECT_EQ(overlayPixels(ReadPng(plain)), 0);
  EXPECT_GT(overlayPixels(ReadPng(compared)), 1000);

  const Result missing = Run({"render", kExampleRun, "-o", compared, "--compare", Path("none.txt")});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_EQ(missing.Err, Path("none.txt") + ": File not found.\n");

  const Result pdf = Run({"print", kExampleRun, "-o", Path("p.pdf"), "--compare", kExampleRun});
  EXPECT_EQ(pdf.Status, 0) << pdf.Err;
}

}  // namespace
}  // namespace lenta
