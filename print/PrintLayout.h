#pragma once
// The run on paper at a true scale: one kilometre is a chosen number of
// millimetres on the page. The chart is drawn at a whole scale in metres per
// pixel that divides 1000, so every kilometre spans the same whole number of
// chart pixels, and a chart pixel is mm-per-km x scale / 1000 mm wide; the
// chart's rows fill the page's height below a header line. Pages follow each
// other along the run, each a redraw of its stretch, overlapping by
// kPageOverlapMm.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chart/VectorSink.h"
#include "chart/View.h"
#include "data/Arith.h"
#include "data/NumberReading.h"
#include "data/Run.h"

namespace lenta {

class OutputFile;

// A sheet as it lies, width across, in millimetres.
struct PrintSheet {
  double WidthMm = 0;
  double HeightMm = 0;
};

// The papers lenta names, upright.
struct PaperSize {
  std::string_view Name;
  PrintSheet Upright;
};
inline constexpr PaperSize kPapers[] = {
    {"A4", {210, 297}},
    {"A3", {297, 420}},
    {"LETTER", {215.9, 279.4}},
};
// The paper of a name, in any case.
std::optional<PaperSize> PaperOfName(std::string_view name);
// The sheet of a paper, upright (portrait) or on its side (landscape).
PrintSheet SheetOf(const PaperSize& paper, bool portrait);

inline constexpr double kPrintMarginMm = 10;   // on every side of the page
inline constexpr double kHeaderHeightMm = 7;   // the header line above the chart
inline constexpr double kPageOverlapMm = 5;    // of the run shown on two pages
inline constexpr int64_t kMaxPrintPages = 1000;
// Millimetres per kilometre are given in hundredths.
inline constexpr int32_t kDefaultHundredthsPerKm = 1000;  // 10 mm
inline constexpr int32_t kMinHundredthsPerKm = 1;
inline constexpr int32_t kMaxHundredthsPerKm = 100'000;   // 1 m
inline constexpr double kPointsPerMm = 72.0 / 25.4;

// The whole scale, dividing 1000, whose pixels on this sheet come closest to
// square (the smaller of two equally close).
int32_t PrintScale(int32_t hundredthsPerKm, const PrintSheet& sheet);

// Kilometres as the grid labels them; either end may be left open. Or,
// instead, places along the run in metres from its start, as the window's
// markers and view give them, in either order: a place stands at the
// column where the chart draws a sample at that distance.
struct PrintRange {
  std::optional<double> FromKm;
  std::optional<double> ToKm;
  std::optional<Extended> FromMetres;
  std::optional<Extended> ToMetres;
};

struct PrintLayout {
  PrintSheet Sheet;
  int32_t HundredthsPerKm = kDefaultHundredthsPerKm;
  int32_t Scale = 0;            // metres per chart pixel
  bool CountUp = true;
  double PixelWidthMm = 0;
  double PixelHeightMm = 0;
  int32_t PageColumns = 0;      // chart pixels across a page
  int32_t OverlapColumns = 0;   // of them, shown on the page before too
  int64_t FirstColumn = 0;      // the printed columns of the chart at offset 0
  int64_t LastColumn = 0;
  int64_t PageCount = 0;
  // The kilometres of the stretch as asked, which the headers name at its
  // ends in place of the grid's reading of the end columns.
  std::optional<double> FromKm;
  std::optional<double> ToKm;

  // The chart column at the left edge of page k (0-based).
  int64_t PageStart(int64_t k) const { return FirstColumn + k * (PageColumns - OverlapColumns); }
  // The columns page k shows of the stretch: all of them but on the last
  // page, which shows only up to LastColumn and stays blank beyond it.
  int32_t PageStretchColumns(int64_t k) const {
    return static_cast<int32_t>(std::clamp<int64_t>(LastColumn - PageStart(k) + 1, 0, PageColumns));
  }
  // Where the chart lies on each page, in points.
  ChartPlacement Placement() const;
};

// Lays out the run in `view`, whose Scale and kilometre table are set up at
// PrintScale (KmInit at that scale, counting up or down as `countUp` says).
// The range is cut to the run; a range with no column of the run, or an
// empty one (its two ends at the same place), throws Error. Does not limit
// the page count.
PrintLayout LayoutPrint(const Run& run, const View& view, const PrintSheet& sheet, int32_t hundredthsPerKm,
                        const PrintRange& range, bool countUp);

// Millimetres per kilometre as text: "10", "12.5", "0.01".
std::string MmPerKmText(int32_t hundredthsPerKm);
// Millimetres written with at most two decimals ("10", "12.5", "0.01", and
// "12,5" where a comma is taken too), in hundredths; none for anything else.
std::optional<int32_t> ReadHundredthsPerKm(std::string_view text,
                                           DecimalSeparator separator = DecimalSeparator::Point);

// The header line of page k: the recording's name, the first and last time
// of the page, its kilometres as the grid labels them (the stretch's ends as
// asked), the scale and "k/n".
std::string PageHeader(const Run& run, const View& view, const PrintLayout& layout, int64_t k,
                       std::string_view fileName);

// Page k on the sink: the header and the chart of its stretch, nothing of
// the run beyond the stretch's last column, redrawn at
// the layout's scale and counting direction, in real-tape mode or not, and
// with a comparison run (on the run's distances, analysis/Compare.h) its
// speed trace over the chart. Throws Error from the chart.
void DrawPrintPage(VectorSink& sink, const Run& run, const View& view, const PrintLayout& layout, int64_t k,
                   bool realTape, std::string_view fileName, const Run* comparison = nullptr);

// Every page as a PDF to `out`, which is committed; a long one drawn on up
// to `threads` threads, the same pages as on one.
void WritePrintPdf(const Run& run, const View& view, const PrintLayout& layout, bool realTape,
                   std::string_view fileName, OutputFile& out, const Run* comparison = nullptr, int threads = 1);

}  // namespace lenta
