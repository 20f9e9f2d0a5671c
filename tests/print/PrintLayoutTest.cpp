#include "print/PrintLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "chart/RenderSettings.h"
#include "data/Error.h"
#include "data/Loader.h"
#include "tests/data/TempDir.h"
#include "export/OutputFile.h"
#include "export/PdfPages.h"
#include "scale/KmInit.h"
#include "tests/analysis/EventFixture.h"
#include "tests/print/SamePages.h"
#include "tests/print/WavyRun.h"

namespace lenta {
namespace {

// Millimetres with at most two decimals, in hundredths: the command line
// writes them with a point, the window's field with a point or a comma.
TEST(ReadHundredthsPerKm, TakesTwoDecimalsAfterThePointOrWhereAskedTheComma) {
  struct Case {
    const char* text;
    std::optional<int32_t> point;
    std::optional<int32_t> pointOrComma;
  };
  const Case cases[] = {
      {"10", 1000, 1000},         {"2.5", 250, 250},
      {"2,5", std::nullopt, 250}, {"0,01", std::nullopt, 1},
      {"12.", 1200, 1200},        {",5", std::nullopt, 50},
      {"2,555", std::nullopt, std::nullopt}, {"1,2.5", std::nullopt, std::nullopt},
      {"1.000,5", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
      {",", std::nullopt, std::nullopt},     {"-1", std::nullopt, std::nullopt},
      {"2 5", std::nullopt, std::nullopt},   {"12345678", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadHundredthsPerKm(c.text), c.point) << '"' << c.text << '"';
    EXPECT_EQ(ReadHundredthsPerKm(c.text, DecimalSeparator::PointOrComma), c.pointOrComma) << '"' << c.text << '"';
  }
}

// A stretch of places along the run takes the columns where the chart draws
// those distances, in either order, cut to the run; one that misses the run
// is refused.
TEST(LayoutPrint, AStretchOfPlacesTakesTheirColumnsCutToTheRun) {
  std::string recording;
  for (int s = 0; s <= 1000; ++s) recording += "20#10#" + std::to_string(s / 60) + "#" + std::to_string(s % 60) + "#0#0#0\n";
  const lenta::Run run = LoadRecordingBytes(recording);
  const PrintSheet sheet = SheetOf(*PaperOfName("A4"), false);
  View view;
  view.Scale = PrintScale(kDefaultHundredthsPerKm, sheet);
  ASSERT_EQ(view.Scale, 25);
  KmInit(view, view.Scale, "0", true);
  const PrintLayout whole = LayoutPrint(run, view, sheet, kDefaultHundredthsPerKm, {}, true);
  struct Case {
    std::optional<Extended> from, to;
    int64_t first, last;
  };
  const Case cases[] = {
      {5000, 12'000, 200, 480},
      {12'000, 5000, 200, 480},
      {5012, 5013, 200, 201},
      {-3000, 5000, whole.FirstColumn, 200},
      {5000, 1e30L, 200, whole.LastColumn},
      {5000, std::nullopt, 200, whole.LastColumn},
  };
  for (const Case& c : cases) {
    const PrintLayout layout = LayoutPrint(run, view, sheet, kDefaultHundredthsPerKm, {{}, {}, c.from, c.to}, true);
    EXPECT_EQ(layout.FirstColumn, c.first) << layout.LastColumn;
    EXPECT_EQ(layout.LastColumn, c.last);
    EXPECT_EQ(layout.PageCount, 1);
  }
  for (const std::pair<Extended, Extended>& outside : {std::pair<Extended, Extended>{-9000, -1000}, {1e7L, 2e7L}}) {
    try {
      LayoutPrint(run, view, sheet, kDefaultHundredthsPerKm, {{}, {}, outside.first, outside.second}, true);
      ADD_FAILURE() << "laid out";
    } catch (const Error& e) {
      EXPECT_EQ(e.Id(), MessageId::StretchOutsideRun);
    }
  }
}

// A long print drawn on several threads holds the pages of one drawn on one,
// those on either side of where its parts meet too.
TEST(WritePrintPdf, OnThreadsGivesThePagesOfOneThread) {
  const std::shared_ptr<const lenta::Run> run = test::WavyRun(36'000);
  const PrintSheet sheet = SheetOf(kPapers[0], false);
  RenderSettings settings;
  settings.Scale = PrintScale(kDefaultHundredthsPerKm, sheet);
  View view = ViewState(settings);
  KmInit(view, view.Scale, "0", true);
  const PrintLayout layout = LayoutPrint(*run, view, sheet, kDefaultHundredthsPerKm, {}, true);
  ASSERT_GE(layout.PageCount, 24);
  ASSERT_LT(layout.PageCount, 32);  // three parts of eight pages or more

  const testing::TempDir dir;
  const std::string one = (dir.Path() / "one.pdf").string();
  const std::string three = (dir.Path() / "three.pdf").string();
  for (const auto& [path, threads] : {std::pair{one, 1}, std::pair{three, 3}}) {
    OutputFile out(path);
    WritePrintPdf(*run, view, layout, false, "RUN.txt", out, nullptr, threads);
  }
  const std::vector<int64_t> starts = PdfPartStarts(layout.PageCount, 3);
  ASSERT_EQ(starts.size(), 3u);
  std::vector<int> pages = {static_cast<int>(layout.PageCount)};
  for (size_t p = 1; p < starts.size(); ++p) pages.insert(pages.end(), {int(starts[p]), int(starts[p]) + 1});
  test::ExpectSamePages(one, three, pages, (dir.Path() / "page").string());
}

}  // namespace
}  // namespace lenta
