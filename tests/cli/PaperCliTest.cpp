// lenta-cli render to PDF and SVG, and lenta-cli print, run as a user runs
// them on the example run (202 km), their files read back with the poppler
// tools.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "export/PngFile.h"
#include "print/PrintLayout.h"
#include "tests/data/TempDir.h"
#include "tests/export/PopplerTools.h"

namespace lenta::test {
namespace {

namespace fs = std::filesystem;

const std::string kRun = std::string(LENTA_SOURCE_DIR) + "/examples/run.txt";

struct Result {
  int Status = -1;
  std::string Err;
};

class PaperCli : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_.Path() / name).string(); }

  Result Cli(std::vector<std::string> args) const {
    args.insert(args.begin(), LENTA_CLI);
    Result r;
    r.Status = RunTool(args, Path("stdout"), Path("stderr"));
    r.Err = ReadFileText(Path("stderr"));
    return r;
  }

  // What pdfinfo says after "NAME:".
  std::string Info(const std::string& pdf, const std::string& name) const {
    RunTool({"pdfinfo", pdf}, Path("info"));
    const std::string text = ReadFileText(Path("info"));
    const size_t at = text.find(name + ":");
    if (at == std::string::npos) return {};
    size_t from = text.find_first_not_of(' ', at + name.size() + 1);
    return text.substr(from, text.find('\n', from) - from);
  }

  // The text of one page, its lines joined by blanks.
  std::string PageText(const std::string& pdf, int page) const {
    RunTool({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), pdf, Path("text")});
    std::string text;
    for (char c : ReadFileText(Path("text"))) {
      const bool blank = c == '\n' || c == ' ' || c == '\f';
      if (!blank || (!text.empty() && text.back() != ' ')) text += blank ? ' ' : c;
    }
    return text;
  }

  lenta::testing::TempDir dir_;
};

// The same view as PNG and as PDF, the PDF rasterised at one pixel per
// point: equal up to anti-aliased edges. By extension and by --format, the
// whole run included.
TEST_F(PaperCli, RenderWritesThePngsViewAsPdf) {
  const std::vector<std::vector<std::string>> views = {{}, {"--whole", "--scale", "200"}, {"--real-tape", "--down"}};
  for (const auto& view : views) {
    std::vector<std::string> png = {"render", kRun, "-o", Path("view.png")};
    std::vector<std::string> pdf = {"render", kRun, "-o", Path("view.out"), "--format", "pdf"};
    png.insert(png.end(), view.begin(), view.end());
    pdf.insert(pdf.end(), view.begin(), view.end());
    ASSERT_EQ(Cli(png).Status, 0);
    ASSERT_EQ(Cli(pdf).Status, 0);
    const Bitmap expected = ReadPng(Path("view.png"));
    const Bitmap raster = RasterisePage(Path("view.out"), 1, 72, Path("page"));
    ASSERT_EQ(raster.Width, expected.Width);
    // Where steep steps of the traces meet, the round joins of the vector
    // pen leave a few corners of the raster's square brush half covered.
    const int64_t pixels = int64_t{expected.Width} * expected.Height;
    EXPECT_LE(PixelsBeyondEdges(expected, raster, 24, 2), pixels / 10'000) << ::testing::PrintToString(view);
  }
  // By extension: a PDF, an SVG of the chart's size, and PNG for a name
  // without one.
  ASSERT_EQ(Cli({"render", kRun, "-o", Path("v.PDF")}).Status, 0);
  EXPECT_EQ(ReadFileText(Path("v.PDF")).substr(0, 5), "%PDF-");
  ASSERT_EQ(Cli({"render", kRun, "-o", Path("v.svg"), "--size", "300x200"}).Status, 0);
  EXPECT_NE(ReadFileText(Path("v.svg")).find("width=\"300px\" height=\"200px\""), std::string::npos);
  ASSERT_EQ(Cli({"render", kRun, "-o", Path("v")}).Status, 0);
  EXPECT_EQ(ReadFileText(Path("v")).substr(1, 3), "PNG");
  const Result bad = Cli({"render", kRun, "-o", Path("v.pdf"), "--format", "tiff"});
  EXPECT_EQ(bad.Status, 2);
  EXPECT_NE(bad.Err.find("--format needs png, pdf or svg, not 'tiff'"), std::string::npos);
}

// The centres of the kilometre lines (grey on silver) along one row.
std::vector<double> GreyCentres(const Bitmap& strip) {
  std::vector<double> centres;
  double weight = 0, sum = 0;
  for (int32_t x = 0; x < strip.Width; ++x) {
    const uint32_t p = strip.At(x, 0);
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    const bool grey = r == g && g == b && r < 184;
    if (grey) {
      weight += 192 - r;
      sum += (192 - r) * (x + 0.5);
    } else if (weight > 0) {
      centres.push_back(sum / weight);
      weight = sum = 0;
    }
  }
  return centres;
}

struct PrintCase {
  const char* name;
  std::vector<std::string> options;
  const char* mmPerKm;
  double millimetres;
  const char* pageSize;  // as pdfinfo gives it
  int pages;
  int scale;  // m/px in the header
  const char* firstKm = " км 0.000 – ";
  // Between neighbouring lines; true kilometres fall between chart pixels,
  // so that there a line may stand a pixel early or late.
  double lineTolerance = 0.15;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PaperPrint : public PaperCli, public ::testing::WithParamInterface<PrintCase> {};

// The pages, their size and header, and a ruler on the page: neighbouring
// kilometre lines stand the chosen millimetres apart.
TEST_P(PaperPrint, PagesAtATrueScale) {
  const PrintCase& c = GetParam();
  std::vector<std::string> args = {"print", kRun, "-o", Path("tape.pdf")};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const Result r = Cli(args);
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Info(Path("tape.pdf"), "Pages"), std::to_string(c.pages));
  EXPECT_EQ(Info(Path("tape.pdf"), "Page size"), c.pageSize);
  const std::string first = PageText(Path("tape.pdf"), 1);
  const std::string header = std::string("run.txt 09:47:13 – ");
  EXPECT_EQ(first.find(header), 0u) << first;
  EXPECT_NE(first.find(std::string(c.firstKm)), std::string::npos) << first;
  EXPECT_NE(first.find(std::string(c.mmPerKm) + " мм/км, " + std::to_string(c.scale) + " м/пикс 1/" +
                       std::to_string(c.pages)),
            std::string::npos)
      << first;
  const std::string last = PageText(Path("tape.pdf"), c.pages);
  EXPECT_NE(last.find(" 11:47:12 "), std::string::npos) << last;
  EXPECT_NE(last.find(std::to_string(c.pages) + "/" + std::to_string(c.pages)), std::string::npos) << last;

  // Row 276 of the chart, between the time and the speed grids, crossed
  // only by the kilometre lines; 10 pixels per millimetre.
  double sheetHeight = 0;
  {
    const std::string size = Info(Path("tape.pdf"), "Page size");
    sheetHeight = std::stod(size.substr(size.find(" x ") + 3)) / kPointsPerMm;
  }
  const double chartHeight = sheetHeight - 2 * kPrintMarginMm - kHeaderHeightMm;
  const double rowMm = kPrintMarginMm + kHeaderHeightMm + 276.5 * chartHeight / 601;
  const Bitmap strip = RasterisePage(Path("tape.pdf"), 2, 254, Path("strip"), static_cast<int>(rowMm * 10), 1);
  ASSERT_GT(strip.Width, 0);
  const std::vector<double> centres = GreyCentres(strip);
  ASSERT_GE(centres.size(), 3u);
  for (size_t i = 1; i < centres.size(); ++i) {
    EXPECT_NEAR((centres[i] - centres[i - 1]) / 10, c.millimetres, c.lineTolerance) << "lines " << i - 1 << " and " << i;
  }
  // A ruler along the page.
  EXPECT_NEAR((centres.back() - centres.front()) / 10 / static_cast<double>(centres.size() - 1), c.millimetres, 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Papers, PaperPrint,
    ::testing::Values(PrintCase{"A4Landscape", {}, "10", 10, "841.89 x 595.276 pts (A4)", 8, 25},
                      PrintCase{"A3At5", {"--paper", "A3", "--mm-per-km", "5"}, "5", 5,
                                "1190.55 x 841.89 pts (A3)", 3, 100},
                      PrintCase{"LetterPortrait",
                                {"--paper", "letter", "--portrait", "--mm-per-km", "12.5"},
                                "12.5",
                                12.5,
                                "612 x 792 pts (letter)",
                                14,
                                40},
                      PrintCase{"A4PortraitAt33", {"--portrait", "--mm-per-km", "33.33"}, "33.33", 33.33,
                                "595.276 x 841.89 pts (A4)", 37, 10},
                      // With a calibration a millimetre is one of a true
                      // kilometre, which the calibration's 205.8 km make
                      // 1.7 % longer than a recorded one.
                      PrintCase{"Calibrated",
                                {"--calibration", std::string(LENTA_SOURCE_DIR) + "/examples/calibration.csv"},
                                "10",
                                10,
                                "841.89 x 595.276 pts (A4)",
                                8,
                                25,
                                " км 112.400 – ",
                                0.3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaperCli, FromAndToLimitThePrintToTheRun) {
  struct Case {
    std::vector<std::string> range;
    const char* km;  // the first page's kilometres
  };
  const Case cases[] = {
      {{"--from", "50", "--to", "60"}, "км 50.000 – 60.000 "},
      {{"--from", "190", "--to", "400"}, "км 190.000 – 202.325 "},  // cut to the run's end
      {{"--to", "-5"}, nullptr},                                    // wholly before it
      {{"--from", "300", "--to", "400"}, nullptr},                  // wholly after it
      {{"--start-km", "100", "--down", "--from", "60", "--to", "50"}, "км 60.000 – 50.000 "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"print", kRun, "-o", Path("tape.pdf")};
    args.insert(args.end(), c.range.begin(), c.range.end());
    const Result r = Cli(args);
    if (c.km == nullptr) {
      EXPECT_EQ(r.Status, 1) << ::testing::PrintToString(c.range);
      EXPECT_NE(r.Err.find("lies outside the run, which spans km 0.000 to 202.325."), std::string::npos) << r.Err;
      EXPECT_FALSE(fs::exists(Path("tape.pdf")));
      continue;
    }
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(PageText(Path("tape.pdf"), 1).find(c.km), std::string::npos) << PageText(Path("tape.pdf"), 1);
    fs::remove(Path("tape.pdf"));
  }
}

// A stretch asked is what the page shows and its header names, to the
// metre, the page blank past its end; an empty one is refused.
TEST_F(PaperCli, APrintShowsExactlyTheStretchAsked) {
  struct Case {
    std::vector<std::string> range;
    const char* km;     // in the header
    double stretchMm;   // the chart's width on the page
  };
  const Case cases[] = {
      {{"--from", "15.65", "--to", "20.795"}, "км 15.650 – 20.795 ", 51.45},
      {{"--start-km", "100", "--down", "--from", "60.01", "--to", "57.5"}, "км 60.010 – 57.500 ", 25.1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"print", kRun, "-o", Path("tape.pdf")};
    args.insert(args.end(), c.range.begin(), c.range.end());
    const Result r = Cli(args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Info(Path("tape.pdf"), "Pages"), "1");
    EXPECT_NE(PageText(Path("tape.pdf"), 1).find(c.km), std::string::npos) << PageText(Path("tape.pdf"), 1);
    // 4 pixels per millimetre: the chart's grey up to the stretch's end,
    // white from half a millimetre past it to the margin.
    const Bitmap page = RasterisePage(Path("tape.pdf"), 1, 101.6, Path("page"));
    ASSERT_GT(page.Width, 0);
    const auto column = [](double mm) { return static_cast<int32_t>(mm * 4); };
    int32_t greyBefore = 0;
    int32_t inkAfter = 0;
    for (int32_t y = column(kPrintMarginMm + kHeaderHeightMm + 1); y < column(200); ++y) {
      greyBefore += page.At(column(kPrintMarginMm + c.stretchMm - 1), y) == 0xFFC0C0C0u;
      for (int32_t x = column(kPrintMarginMm + c.stretchMm + 0.5); x < page.Width; ++x) {
        inkAfter += page.At(x, y) != 0xFFFFFFFFu;
      }
    }
    EXPECT_GT(greyBefore, 100) << ::testing::PrintToString(c.range);
    EXPECT_EQ(inkAfter, 0) << ::testing::PrintToString(c.range);
    fs::remove(Path("tape.pdf"));
  }
  // A stretch within one column prints that column.
  const Result narrow = Cli({"print", kRun, "-o", Path("tape.pdf"), "--from", "20.001", "--to", "20.002"});
  ASSERT_EQ(narrow.Status, 0) << narrow.Err;
  EXPECT_NE(PageText(Path("tape.pdf"), 1).find("км 20.001 – 20.002 "), std::string::npos) << PageText(Path("tape.pdf"), 1);
  fs::remove(Path("tape.pdf"));
  const Result empty = Cli({"print", kRun, "-o", Path("tape.pdf"), "--from", "20", "--to", "20.0001"});
  EXPECT_EQ(empty.Status, 1);
  EXPECT_EQ(empty.Err, kRun + ": the stretch from km 20.000 to km 20.000 is empty.\n");
  EXPECT_FALSE(fs::exists(Path("tape.pdf")));
}

// About 30,000 km in 60 samples, far past the kilometre grid's 5000 km.
std::string FastRun() {
  std::string fast = "0#10#0#0#0#0#0\n";
  for (int s = 1; s <= 60; ++s) fast += "400000#10#0#" + std::to_string(s) + "#0#0#0\n";
  return fast;
}

TEST_F(PaperCli, APrintPastTheGridsLastLineSaysWhereTheGridEnds) {
  const std::string longRun = dir_.Write("long.txt", FastRun());
  struct Case {
    std::vector<std::string> range;
    const char* message;
  };
  const Case cases[] = {
      {{"--from", "5100", "--to", "5200"}, "the range km 5100.000 to 5200.000 lies beyond the kilometre grid, which "
                                           "ends at km 5000.\n"},
      {{"--start-km", "-10", "--down", "--from", "-5100"}, "the range km -5100.000 to  lies beyond the kilometre "
                                                            "grid, which ends at km -5010.\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"print", longRun, "-o", Path("tape.pdf")};
    args.insert(args.end(), c.range.begin(), c.range.end());
    const Result r = Cli(args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, longRun + ": " + c.message);
    EXPECT_FALSE(fs::exists(Path("tape.pdf")));
  }
  // Past the run's end too, the run's end is the cause.
  const Result beyond = Cli({"print", longRun, "-o", Path("tape.pdf"), "--from", "40000"});
  EXPECT_EQ(beyond.Status, 1);
  EXPECT_NE(beyond.Err.find("lies outside the run"), std::string::npos) << beyond.Err;
}

TEST_F(PaperCli, PrintRefusesWhatItCannotDo) {
  // More pages than a print may have.
  const std::string longRun = dir_.Write("long.txt", FastRun());
  const Result many = Cli({"print", longRun, "-o", Path("tape.pdf")});
  EXPECT_EQ(many.Status, 1);
  EXPECT_NE(many.Err.find("pages, more than 1000; narrow it with --from and --to"), std::string::npos) << many.Err;
  EXPECT_FALSE(fs::exists(Path("tape.pdf")));
  // Narrowed, the same run prints.
  EXPECT_EQ(Cli({"print", longRun, "-o", Path("tape.pdf"), "--from", "100", "--to", "150"}).Status, 0);

  struct Usage {
    std::vector<std::string> args;
    const char* message;
  };
  const Usage usages[] = {
      {{"--from", "60", "--to", "50"}, "--from lies after --to while kilometres count up"},
      {{"--down", "--from", "50", "--to", "60"}, "--from lies after --to while kilometres count down"},
      {{"--mm-per-km", "0.001"}, "--mm-per-km needs millimetres from 0.01 to 1000"},
      {{"--mm-per-km", "0"}, "--mm-per-km needs"},
      {{"--mm-per-km", "2,5"}, "--mm-per-km needs"},
      {{"--paper", "A5"}, "--paper needs A4, A3 or LETTER, not 'A5'"},
      {{"--from", "ten"}, "--from needs a number of kilometres, not 'ten'"},
  };
  for (const Usage& u : usages) {
    std::vector<std::string> args = {"print", kRun, "-o", Path("other.pdf")};
    args.insert(args.end(), u.args.begin(), u.args.end());
    const Result r = Cli(args);
    EXPECT_EQ(r.Status, 2) << u.message;
    EXPECT_NE(r.Err.find(u.message), std::string::npos) << r.Err;
  }
  fs::create_directory(Path("folder"));
  const Result folder = Cli({"print", kRun, "-o", Path("folder")});
  EXPECT_EQ(folder.Status, 1);
  EXPECT_EQ(folder.Err, Path("folder") + ": the output is a directory.\n");
  const Result full = Cli({"print", kRun, "-o", "/dev/full"});
  EXPECT_EQ(full.Status, 1);
  EXPECT_EQ(full.Err, "/dev/full: I/O error 28.\n");
}

}  // namespace
}  // namespace lenta::test
