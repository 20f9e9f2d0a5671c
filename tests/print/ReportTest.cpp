#include "print/Report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "chart/RenderSettings.h"
#include "data/Loader.h"
#include "export/OutputFile.h"
#include "export/PdfPages.h"
#include "tests/analysis/EventFixture.h"
#include "tests/data/TempDir.h"
#include "tests/print/SamePages.h"
#include "tests/print/WavyRun.h"

namespace lenta {
namespace {

// `samples` samples one second apart at 120 km/h.
std::shared_ptr<const lenta::Run> SteadyRun(int32_t samples) {
  testing::RunBuilder builder;
  builder.Steady(0, samples, 120);
  lenta::Run loaded;
  loaded.Samples = builder.Samples();
  loaded.SampleCount = static_cast<int32_t>(loaded.Samples.size());
  return InstallRun(std::move(loaded));
}

// What a page is drawn with, in millimetres of the page.
class PageRecorder final : public VectorSink {
 public:
  struct Box {
    double Left, Top, Right, Bottom;
    RgbColor Color;
    bool InChart;
  };
  struct Text {
    double X, Baseline;
    std::string Utf8;
    RgbColor Color;
  };
  void BeginChart(const ChartPlacement& placement, int32_t, int32_t) override {
    placement_ = placement;
    inChart_ = true;
  }
  void EndChart() override { inChart_ = false; }
  void FillBoxes(const std::vector<VectorBox>& boxes, RgbColor color) override {
    for (const VectorBox& b : boxes) {
      const ChartPlacement p = inChart_ ? placement_ : ChartPlacement{};
      Boxes.push_back({Mm(p.Left + b.Left * p.PixelWidth), Mm(p.Top + b.Top * p.PixelHeight),
                       Mm(p.Left + b.Right * p.PixelWidth), Mm(p.Top + b.Bottom * p.PixelHeight), color, inChart_});
    }
    if (inChart_) ChartTopMm = std::min(ChartTopMm, Mm(placement_.Top));
  }
  void StrokePath(const VectorPath&, double, StrokeEnds, RgbColor) override {}
  void PageText(double x, double baseline, double, std::string_view utf8, RgbColor color) override {
    Texts.push_back({Mm(x), Mm(baseline), std::string(utf8), color});
  }

  std::vector<Box> Boxes;
  std::vector<Text> Texts;
  double ChartTopMm = 1e9;

 private:
  static double Mm(double pt) { return pt / kPointsPerMm; }
  ChartPlacement placement_;
  bool inChart_ = false;
};

Event EventAt(EventKind kind, double fromKm, double toKm) {
  Event e;
  e.Kind = kind;
  e.StartMetres = static_cast<float>(fromKm * 1000);
  e.EndMetres = static_cast<float>(toKm * 1000);
  return e;
}

// A 60 km run at 120 km/h, printed at 10 mm per km on A4 on its side: 277
// mm of chart a page, the next page 5 mm back, so page k begins at km
// 27.2 k. An event's mark lies at 10 + 10 km - 272 k millimetres.
TEST(ReportTest, EventMarksLieAtTheirKilometresOnTheirPages) {
  const std::shared_ptr<const lenta::Run> run = SteadyRun(1801);
  const PrintSheet sheet = SheetOf(kPapers[0], false);
  RenderSettings settings;
  settings.Scale = PrintScale(kDefaultHundredthsPerKm, sheet);
  ASSERT_EQ(settings.Scale, 25);
  const View view = ViewState(settings);
  const PrintLayout layout = LayoutReportTape(*run, view, sheet, kDefaultHundredthsPerKm, true);
  ASSERT_EQ(layout.PageCount, 3);

  ReportContent content;
  content.RecordingName = "RUN.txt";
  content.Events = {EventAt(EventKind::Stop, 2.0, 3.5), EventAt(EventKind::Red, 26.0, 30.0),
                    EventAt(EventKind::Gap, 45.25, 45.25)};
  content.Review.AddRemark({12'345, "стрелка"});

  struct Expected {
    int64_t Page;
    std::string Label;
    double LeftMm, RightMm;  // the stretch on that page
  };
  const double step = 272;
  const Expected expected[] = {
      {0, "1", 10 + 20, 10 + 35},
      {0, "2", 10 + 260, 10 + 277},          // runs over the page's right edge
      {1, "", 10, 10 + 300 - step},           // and goes on, unlabelled, on the next
      {1, "3", 10 + 452.5 - step, 10 + 452.5 - step},
  };
  // A mark covers the chart pixels of its first to its last column, so
  // either edge lies within a pixel of its kilometre.
  const double pixel = layout.PixelWidthMm * (1 + 1e-9);
  for (const Expected& e : expected) {
    PageRecorder page;
    DrawReportTapePage(page, *run, view, layout, e.Page, content);
    const RgbColor color = e.Label.starts_with("З") ? kRemarkMarkColor : kEventMarkColor;
    const PageRecorder::Box* found = nullptr;
    for (const PageRecorder::Box& b : page.Boxes) {
      if (!b.InChart && b.Color == color && std::abs(b.Left - e.LeftMm) <= pixel) found = &b;
    }
    ASSERT_NE(found, nullptr) << "page " << e.Page << " mark " << e.Label << " at " << e.LeftMm << " mm";
    EXPECT_NEAR(found->Right, std::max(e.RightMm, e.LeftMm + 0.3), pixel) << e.Label;
    // In the band above the lowered chart, below the header.
    EXPECT_LE(found->Bottom, page.ChartTopMm + 1e-9);
    EXPECT_GE(found->Top, kPrintMarginMm + kHeaderHeightMm);
    EXPECT_NEAR(page.ChartTopMm, kPrintMarginMm + kHeaderHeightMm + kReportMarkBandMm, 1e-9);
    bool labelled = false;
    for (const PageRecorder::Text& t : page.Texts) {
      labelled = labelled || (t.Utf8 == e.Label && std::abs(t.X - found->Left) < 1e-6 && t.Baseline < found->Top);
    }
    EXPECT_EQ(labelled, !e.Label.empty()) << e.Label;
  }
}

// A remark is a staff from the band's top to the chart in the window's
// orange, a flag on it and its name beside: a word, which no reading of a
// monochrome page takes for an event's number.
TEST(ReportTest, ARemarkIsAFlagNamedSoThatItReadsAsNoEventNumber) {
  const std::shared_ptr<const lenta::Run> run = SteadyRun(601);
  const PrintSheet sheet = SheetOf(kPapers[0], false);
  RenderSettings settings;
  settings.Scale = PrintScale(kDefaultHundredthsPerKm, sheet);
  const View view = ViewState(settings);
  const PrintLayout layout = LayoutReportTape(*run, view, sheet, kDefaultHundredthsPerKm, true);
  ReportContent content;
  content.RecordingName = "RUN.txt";
  content.Events = {EventAt(EventKind::Stop, 12.0, 12.5)};
  content.Review.AddRemark({12'345, "стрелка"});
  PageRecorder page;
  DrawReportTapePage(page, *run, view, layout, 0, content);

  const double at = 10 + 123.45;
  const double chartTop = kPrintMarginMm + kHeaderHeightMm + kReportMarkBandMm;
  const double pixel = layout.PixelWidthMm * (1 + 1e-9);
  bool staff = false;
  for (const PageRecorder::Box& b : page.Boxes) {
    staff = staff || (!b.InChart && b.Color == kRemarkMarkColor && std::abs(b.Left - at) <= pixel &&
                      std::abs(b.Bottom - chartTop) < 1e-6 && b.Top <= chartTop - kReportMarkBandMm + 1e-6);
  }
  EXPECT_TRUE(staff);
  std::vector<std::string> labels;
  for (const PageRecorder::Text& t : page.Texts) {
    if (t.Color == kRemarkMarkColor) labels.push_back(t.Utf8);
  }
  ASSERT_EQ(labels.size(), 1u);
  // Read as digits where a letter looks like one, the name is no number.
  std::string asDigits = labels[0];
  for (const auto& [letter, digit] : {std::pair<std::string, std::string>{"З", "3"}, {"О", "0"}, {"б", "6"}, {" ", ""}}) {
    for (size_t i = asDigits.find(letter); i != std::string::npos; i = asDigits.find(letter)) {
      asDigits.replace(i, letter.size(), digit);
    }
  }
  EXPECT_NE(asDigits.find_first_not_of("0123456789"), std::string::npos) << labels[0];
}

TEST(ReportTest, ColoursOfAnIndicationChangeInRussian) {
  Event e;
  e.Kind = EventKind::Indication;
  e.FromColour = IndicationColour::Yellow;
  e.ToColour = IndicationColour::Red;
  EXPECT_EQ(ReportDetail(e), "жёлтый > красный");
  e.Kind = EventKind::AuxFall;
  e.AuxFrom = 41.5f;
  e.AuxTo = 3;
  EXPECT_EQ(ReportDetail(e), EventDetail(e));
}

// A long report drawn on several threads holds the pages of one drawn on
// one: its table pages first, then the tape, those where the tape's parts
// meet too.
TEST(ReportTest, OnThreadsGivesThePagesOfOneThread) {
  const std::shared_ptr<const lenta::Run> run = test::WavyRun(30'000);
  const PrintSheet sheet = SheetOf(kPapers[0], false);
  RenderSettings settings;
  settings.Scale = PrintScale(kDefaultHundredthsPerKm, sheet);
  const View view = ViewState(settings);
  const PrintLayout layout = LayoutReportTape(*run, view, sheet, kDefaultHundredthsPerKm, true);
  ASSERT_GE(layout.PageCount, 2 * kMinPagesPerPart);
  ReportContent content;
  content.RecordingName = "RUN.txt";
  for (int e = 0; e < 60; ++e) content.Events.push_back(EventAt(EventKind::Stop, 10.0 * e, 10.0 * e + 2));
  content.Review.AddRemark({12'345, "стрелка"});

  const testing::TempDir dir;
  const std::string one = (dir.Path() / "one.pdf").string();
  const std::string two = (dir.Path() / "two.pdf").string();
  for (const auto& [path, threads] : {std::pair{one, 1}, std::pair{two, 2}}) {
    OutputFile out(path);
    WriteReportPdf(*run, view, layout, content, out, threads);
  }
  const std::string sizes = test::PageSizes(one, (dir.Path() / "info").string());
  const std::string tapeStart = "Pages:           ";
  const int pages = std::stoi(sizes.substr(sizes.find(tapeStart) + tapeStart.size()));
  const int tables = pages - static_cast<int>(layout.PageCount);
  ASSERT_GE(tables, 2);
  const auto middle = static_cast<int>(PdfPartStarts(layout.PageCount, 2)[1]);
  test::ExpectSamePages(one, two, {2, tables + 1, tables + middle, tables + middle + 1},
                        (dir.Path() / "page").string());
}

}  // namespace
}  // namespace lenta
