/*
 * Turns a stretch of a run into printed pages: works out which pixel columns to print, how large a
 * pixel is on paper and how many overlapping pages that takes, then draws each page as a header
 * line and a chart. LayoutPrint comes first and fills a PrintLayout; PageHeader, DrawPrintPage and
 * WritePrintPdf read that layout together with the same run and view. Positions are whole columns
 * at offset 0 throughout, and a page differs from the next only in the column it starts at.
 * Kilometres are turned into columns by GridReading, which searches the kilometre grid by
 * bisection. A stretch or sheet that cannot be printed is refused in LayoutPrint with an Error,
 * before any page is drawn.
 */
#include "print/PrintLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

#include "analysis/Place.h"
#include "analysis/Readout.h"
#include "chart/ChartMapping.h"
#include "chart/ComparisonTrace.h"
#include "chart/ReDraw.h"
#include "chart/VectorCanvas.h"
#include "data/Error.h"
#include "data/TimeText.h"
#include "export/OutputFile.h"
#include "export/PdfPages.h"
#include "export/VectorFile.h"

namespace lenta {
namespace {

// The chart's rows, as in the window.
constexpr int32_t kChartRows = kChartHeight;
// The scales a print may use: the whole divisors of 1000.
constexpr int32_t kWholeScales[] = {1, 2, 4, 5, 8, 10, 20, 25, 40, 50, 100, 125, 200, 250, 500, 1000};
// The header's type size in points, and its baseline below the page's top
// margin.
constexpr double kHeaderSizePt = 9;
constexpr double kHeaderBaselineMm = 4.5;
// A page's columns are the whole chart pixels that fit, with this allowance
// for the rounding of the millimetres.
constexpr double kFitAllowance = 1e-9;

double ChartWidthMm(const PrintSheet& sheet) { return sheet.WidthMm - 2 * kPrintMarginMm; }
double ChartHeightMm(const PrintSheet& sheet) { return sheet.HeightMm - 2 * kPrintMarginMm - kHeaderHeightMm; }
// Hundredths of a millimetre per km times metres per pixel, so the divisor is 100 for the
// hundredths times 1000 for the metres. At 2 mm per km (200) and 50 m per pixel a column is 200 *
// 50 / 100,000 = 0.1 mm wide.
double PixelWidthMm(int32_t hundredthsPerKm, int32_t scale) {
  return static_cast<double>(hundredthsPerKm) * scale / 100'000.0;
}

// The kilometre grid as a print draws it: at offset 0, counting one way
// for both the labels and the shift.
KmGrid PrintGrid(const View& view, bool countUp) { return KmGrid(view, view.Scale, GridViewOf(view, 0, countUp)); }

// Reading the kilometres off the grid along the columns of the run. Between
// two neighbouring lines the reading only grows (counting up) or only falls
// (counting down); from one stretch to the next it may step back, where the
// table repeats a label.
class GridReading {
 public:
  // A calibrated grid reads its own direction, and reads it along the whole
  // run, which is one stretch then.
  GridReading(const View& view, bool countUp)
      : grid_(PrintGrid(view, countUp)), sign_((view.TrueKm ? view.TrueKm->CountsUp() : countUp) ? 1 : -1) {}

  // The first column in [lo, hi] whose reading has reached `metres` in the
  // counting direction, or nothing.
  std::optional<int64_t> FirstReaching(double metres, int64_t lo, int64_t hi) const {
    if (grid_.TrueKm()) {
      // The reading is monotone along the whole run here, so if the last column has not reached
      // the value none has. Testing it first also means the bisection has an answer to close in
      // on, and `lo` needs no check afterwards.
      if (lo > hi || !Reached(hi, metres)) return std::nullopt;
      while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (Reached(mid, metres)) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      return lo;
    }
    // The stretches are taken from left to right, and the first with a column that has reached the
    // value decides; a single bisection over all columns would go wrong where a repeated label
    // makes the reading step back.
    for (int32_t i = 0; i < kKmPostCount; ++i) {
      const int64_t from = std::max(lo, Line(i));
      // A stretch ends a column before the next line, whose column already reads the next label.
      // The last line's stretch is its own column alone, since the grid reads nothing past it.
      const int64_t to = std::min(hi, i < KmGrid::kLastLine ? Line(i + 1) - 1 : Line(i));
      // Within the stretch the reading is furthest along at `to`, so this one test rules out the
      // whole stretch. It is empty when it lies outside [lo, hi] or when two lines share a column.
      if (from > to || !Reached(to, metres)) continue;
      int64_t a = from;
      int64_t b = to;
      while (a < b) {
        const int64_t mid = a + (b - a) / 2;
        if (Reached(mid, metres)) {
          b = mid;
        } else {
          a = mid + 1;
        }
      }
      return a;
    }
    return std::nullopt;
  }

  // The last column in [lo, hi] whose reading has not passed `metres`.
  std::optional<int64_t> LastWithin(double metres, int64_t lo, int64_t hi) const {
    if (grid_.TrueKm()) {
      if (lo > hi || !Within(lo, metres)) return std::nullopt;
      while (lo < hi) {
        // The middle is rounded up, unlike in FirstReaching: with two columns left, rounding down
        // would give `lo` again, and `lo = mid` would never end the loop.
        const int64_t mid = hi - (hi - lo) / 2;
        if (Within(mid, metres)) {
          lo = mid;
        } else {
          hi = mid - 1;
        }
      }
      return lo;
    }
    // The mirror image of FirstReaching: stretches from right to left, each ruled out by its first
    // column, where the reading is least far along.
    for (int32_t i = KmGrid::kLastLine; i >= 0; --i) {
      const int64_t from = std::max(lo, Line(i));
      const int64_t to = std::min(hi, i < KmGrid::kLastLine ? Line(i + 1) - 1 : Line(i));
      if (from > to || !Within(from, metres)) continue;
      int64_t a = from;
      int64_t b = to;
      while (a < b) {
        const int64_t mid = b - (b - a) / 2;
        if (Within(mid, metres)) {
          a = mid;
        } else {
          b = mid - 1;
        }
      }
      return a;
    }
    return std::nullopt;
  }

 private:
  // Line i lies at i x 1000 / Scale -+ GridShift, a whole number of pixels
  // as the scale divides 1000 and KmInit's phase is whole.
  int64_t Line(int32_t i) const { return grid_.LineColumn(i); }
  // The sign turns a falling reading into a rising one: counting down, a column reading 4200 has
  // reached 4300, as -1 * (4200 - 4300) = 100. A column without a reading counts as neither
  // reached nor within.
  bool Reached(int64_t x, double metres) const {
    const std::optional<int64_t> m = grid_.MetresAt(x);
    return m && sign_ * (static_cast<double>(*m) - metres) >= 0;
  }
  bool Within(int64_t x, double metres) const {
    const std::optional<int64_t> m = grid_.MetresAt(x);
    return m && sign_ * (static_cast<double>(*m) - metres) <= 0;
  }

  // Refers to the view's table and calibration instead of copying them, so the view must outlive
  // this object.
  KmGrid grid_;
  int sign_;
};

std::string KmAt(const View& view, bool countUp, int64_t x) {
  const std::optional<int64_t> metres = PrintGrid(view, countUp).MetresAt(x);
  return metres ? KmText(*metres) : std::string(kNoValue);
}

// True metres per recorded metre from the stretch's first column to its
// last; 1 without a calibration or where no ratio can be taken.
double TrueToRecorded(const View& view, const PrintLayout& layout) {
  if (!view.TrueKm || layout.LastColumn <= layout.FirstColumn) return 1;
  const Extended from = static_cast<Extended>(layout.FirstColumn) * view.Scale;
  const Extended to = static_cast<Extended>(layout.LastColumn) * view.Scale;
  // The absolute value makes the ratio independent of the counting direction. If the true
  // kilometre goes from 20 to 29.9 over 10,000 recorded metres, the ratio is 9.9 * 1000 / 10,000 =
  // 0.99.
  const auto ratio =
      static_cast<double>(std::fabs(view.TrueKm->KmAt(to) - view.TrueKm->KmAt(from)) * 1000 / (to - from));
  return std::isfinite(ratio) && ratio > 0 ? ratio : 1;
}

}  // namespace

// Matches without regard to case by raising only the given name, so the names in kPapers have to
// be in upper case. The lengths are compared first, which keeps the index within both names.
std::optional<PaperSize> PaperOfName(std::string_view name) {
  for (const PaperSize& paper : kPapers) {
    if (paper.Name.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size(); ++i) {
      // toupper is undefined for negative values other than EOF, which a plain char can hold,
      // hence the cast.
      same = same && std::toupper(static_cast<unsigned char>(name[i])) == paper.Name[i];
    }
    if (same) return paper;
  }
  return std::nullopt;
}

PrintSheet SheetOf(const PaperSize& paper, bool portrait) {
  const PrintSheet upright = paper.Upright;
  return portrait ? upright : PrintSheet{upright.HeightMm, upright.WidthMm};
}

// Picks the scale whose pixels come out nearest to square on the sheet. For 2 mm per km and rows
// 0.3 mm high, scale 125 gives columns of 0.25 mm and scale 200 columns of 0.4 mm; the logarithms
// are about 0.18 and 0.29 away from zero, so 125 wins. If the sheet leaves no height for the
// chart, no distance compares as smaller and scale 1 is returned; LayoutPrint then refuses the
// sheet.
int32_t PrintScale(int32_t hundredthsPerKm, const PrintSheet& sheet) {
  const double pixelHeight = ChartHeightMm(sheet) / kChartRows;
  int32_t best = kWholeScales[0];
  double bestDistance = std::numeric_limits<double>::infinity();
  for (int32_t scale : kWholeScales) {
    // The logarithm of the ratio treats twice too wide and twice too narrow as equally far off,
    // which a plain difference would not.
    const double distance = std::fabs(std::log(PixelWidthMm(hundredthsPerKm, scale) / pixelHeight));
    if (distance < bestDistance) {
      best = scale;
      bestDistance = distance;
    }
  }
  return best;
}

ChartPlacement PrintLayout::Placement() const {
  return {kPrintMarginMm * kPointsPerMm, (kPrintMarginMm + kHeaderHeightMm) * kPointsPerMm,
          PixelWidthMm * kPointsPerMm, PixelHeightMm * kPointsPerMm};
}

// Places in metres take precedence over kilometres when a range holds both; an end left open is
// the run's own. The steps build on each other: the columns decide the calibration's mean ratio,
// the ratio the pixel width, and the width the columns per page and the page count.
PrintLayout LayoutPrint(const Run& run, const View& view, const PrintSheet& sheet, int32_t hundredthsPerKm,
                        const PrintRange& range, bool countUp) {
  PrintLayout layout;
  layout.Sheet = sheet;
  layout.HundredthsPerKm = hundredthsPerKm;
  layout.Scale = view.Scale;
  layout.CountUp = countUp;
  // The run's columns, from the origin record on.
  const ChartMapping map(0, view.Scale);
  // Both start at 0, so the origin column belongs to the run even without samples. The least and
  // greatest columns are sought over all samples because the recorded distance may step back.
  int64_t runFirst = 0;
  int64_t runLast = 0;
  for (int32_t i = 1; i < run.SampleCount; ++i) {
    const int64_t x = map.X(run.Samples[static_cast<size_t>(i)].Distance);
    runFirst = std::min(runFirst, x);
    runLast = std::max(runLast, x);
  }
  layout.FirstColumn = runFirst;
  layout.LastColumn = runLast;
  auto refuseEmpty = [](const std::string& km) {
    Error error(ErrorKind::Limit, "the stretch from km " + km + " to km " + km + " is empty");
    error.SetId(MessageId::StretchEmpty, km);
    throw error;
  };
  if (range.FromMetres || range.ToMetres) {
    if (range.FromMetres && range.ToMetres && *range.FromMetres == *range.ToMetres) {
      const std::optional<int64_t> x = ColumnOf(*range.FromMetres, view.Scale);
      refuseEmpty(x ? KmAt(view, countUp, *x) : std::string(kNoValue));
    }
    // A place beyond every column lies past the run's end in its direction.
    auto column = [&](const std::optional<Extended>& place, int64_t open) {
      if (!place) return open;
      const std::optional<int64_t> x = ColumnOf(*place, view.Scale);
      if (x) return *x;
      return *place < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    };
    int64_t from = column(range.FromMetres, runFirst);
    int64_t to = column(range.ToMetres, runLast);
    // Two places may be given in either order; kilometres, further down, may not.
    if (from > to) std::swap(from, to);
    // Cutting to the run leaves the ends crossed when the stretch misses it: with a run over
    // columns 0 to 1000 and places at 1200 and 1500 this gives 1200 and 1000, which is refused.
    layout.FirstColumn = std::max(from, runFirst);
    layout.LastColumn = std::min(to, runLast);
    if (layout.FirstColumn > layout.LastColumn) {
      Error error(ErrorKind::Limit, "the stretch lies outside the run, which spans km " +
                                        KmAt(view, countUp, runFirst) + " to " + KmAt(view, countUp, runLast));
      error.SetId(MessageId::StretchOutsideRun);
      throw error;
    }
  } else if (range.FromKm || range.ToKm) {
    // Compared as whole metres, the precision of the grid's readings: 12.0001 and 12.0004 both
    // round to 12,000 and count as an empty range.
    if (range.FromKm && range.ToKm && std::llround(*range.FromKm * 1000) == std::llround(*range.ToKm * 1000)) {
      refuseEmpty(KmText(std::llround(*range.FromKm * 1000)));
    }
    const GridReading reading(view, countUp);
    const std::string asked = std::string("km ") + (range.FromKm ? KmText(std::llround(*range.FromKm * 1000)) : "") +
                              " to " + (range.ToKm ? KmText(std::llround(*range.ToKm * 1000)) : "");
    std::optional<int64_t> first = runFirst;
    std::optional<int64_t> last = runLast;
    if (range.FromKm) first = reading.FirstReaching(*range.FromKm * 1000, runFirst, runLast);
    if (range.ToKm) last = reading.LastWithin(*range.ToKm * 1000, runFirst, runLast);
    if (!first && range.FromKm && GridEndsBefore(run, PrintGrid(view, countUp), *range.FromKm * 1000)) {
      throw Error(ErrorKind::Limit, "the range " + asked + " lies beyond the kilometre grid, which ends at km " +
                                        PrintGrid(view, countUp).LastLineLabel());
    }
    // A stretch shorter than a column lies in the column before the first
    // that reaches it.
    if (first && last && *first == *last + 1) first = last;
    // Ends still crossed here include a range given against the counting direction. At 100 m per
    // pixel on an unshifted grid counting up from km 0, a range from km 20 to km 10 gives first =
    // 200 and last = 100.
    if (!first || !last || *first > *last) {
      throw Error(ErrorKind::Limit, "the range " + asked + " lies outside the run, which spans km " +
                                        KmAt(view, countUp, runFirst) + " to " + KmAt(view, countUp, runLast));
    }
    layout.FirstColumn = *first;
    layout.LastColumn = *last;
    // An end cut to the run is named as the grid reads it.
    if (range.FromKm && *first != runFirst) layout.FromKm = range.FromKm;
    if (range.ToKm && *last != runLast) layout.ToKm = range.ToKm;
  }
  // With a calibration the millimetres are those of a true kilometre, at the
  // mean ratio of true to recorded distance over the stretch.
  layout.PixelWidthMm = PixelWidthMm(hundredthsPerKm, view.Scale) * TrueToRecorded(view, layout);
  layout.PixelHeightMm = ChartHeightMm(sheet) / kChartRows;
  const double columns = std::floor(ChartWidthMm(sheet) / layout.PixelWidthMm + kFitAllowance);
  // Written as a negated comparison so that a NaN is refused too.
  if (!(columns >= 1) || layout.PixelHeightMm <= 0) {
    Error error(ErrorKind::Limit,
                "the page is too small for the chart at " + MmPerKmText(hundredthsPerKm) + " mm per km");
    error.SetId(MessageId::PageTooSmall, MmPerKmText(hundredthsPerKm));
    throw error;
  }
  // The cap keeps the conversion to 32 bits defined when the pixels are extremely narrow.
  layout.PageColumns = static_cast<int32_t>(std::min(columns, 1e9));
  // At least one column less than a page, so that each page moves on and the step below, which is
  // a divisor, stays at 1 or more.
  layout.OverlapColumns = static_cast<int32_t>(
      std::min<int64_t>(std::llround(kPageOverlapMm / layout.PixelWidthMm), int64_t{layout.PageColumns} - 1));

  const int64_t span = layout.LastColumn - layout.FirstColumn + 1;
  const int64_t step = layout.PageColumns - layout.OverlapColumns;
  // The first page takes PageColumns and each further one adds `step`, rounded up. For a span of
  // 2500, pages of 1000 and an overlap of 50, the step is 950 and the count 1 + (1500 + 949) / 950
  // = 3.
  layout.PageCount = 1 + (std::max<int64_t>(span - layout.PageColumns, 0) + step - 1) / step;
  // Every page's offset and columns are 32-bit for the chart.
  constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
  // The lower bound is -kLimit and not the least 32-bit value because DrawPrintPage negates the
  // page's start to get the chart's offset.
  if (layout.FirstColumn < -kLimit || layout.LastColumn + layout.PageColumns > kLimit) {
    Error error(ErrorKind::Limit, "the run is too long to print at " + MmPerKmText(hundredthsPerKm) + " mm per km");
    error.SetId(MessageId::RunTooLongToPrint, MmPerKmText(hundredthsPerKm));
    throw error;
  }
  return layout;
}

// Writes only the decimals needed: 200 gives "2", 250 gives "2.5" and 205 gives "2.05". Meant for
// values of zero or more, as the digits are taken straight from the remainder.
std::string MmPerKmText(int32_t hundredthsPerKm) {
  std::string text = std::to_string(hundredthsPerKm / 100);
  const int32_t rest = hundredthsPerKm % 100;
  if (rest != 0) {
    text += '.';
    text += static_cast<char>('0' + rest / 10);
    if (rest % 10 != 0) text += static_cast<char>('0' + rest % 10);
  }
  return text;
}

// The inverse of MmPerKmText, in integers so that no decimal is lost to rounding: "2.5" gives 250,
// ".5" gives 50 and "2." gives 200. Signs, spaces and a second separator fail the digit test, and
// a lone separator is refused. Zero is accepted, so a caller needing a positive value must check
// for it.
std::optional<int32_t> ReadHundredthsPerKm(std::string_view text, DecimalSeparator separator) {
  const size_t mark = separator == DecimalSeparator::PointOrComma ? text.find_first_of(".,") : text.find('.');
  const std::string_view whole = text.substr(0, mark);
  const std::string_view fraction = mark == std::string_view::npos ? std::string_view() : text.substr(mark + 1);
  constexpr size_t kMostWholeDigits = 7;
  constexpr size_t kDecimals = 2;
  if (whole.empty() && fraction.empty()) return std::nullopt;
  // Seven whole digits and two decimals make at most 999,999,999, which fits the 32-bit result. A
  // third decimal is refused, not rounded.
  if (whole.size() > kMostWholeDigits || fraction.size() > kDecimals) return std::nullopt;
  int64_t value = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  for (size_t i = 0; i < kDecimals; ++i) {
    // Missing decimals count as zeros, so the value ends up in hundredths however many were
    // written.
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return static_cast<int32_t>(value);
}

std::string PageHeader(const Run& run, const View& view, const PrintLayout& layout, int64_t k, std::string_view fileName) {
  const int64_t from = layout.PageStart(k);
  const int64_t to = std::min(from + layout.PageColumns - 1, layout.LastColumn);
  // The first and last sample in the page's columns, in the run's order.
  const ChartMapping map(0, layout.Scale);
  // Index 0 means that no sample was found: it is the origin record, which both searches below
  // skip by starting at 1.
  int32_t firstSample = 0;
  int32_t lastSample = 0;
  auto inside = [&](int32_t i) {
    const int64_t x = map.X(run.Samples[static_cast<size_t>(i)].Distance);
    return x >= from && x <= to;
  };
  // With distances that never fall and a positive scale the columns never fall either, so
  // bisection finds both ends; otherwise every sample has to be looked at.
  if (run.DistancesNonDecreasing && layout.Scale > 0) {
    int32_t lo = 1;
    int32_t hi = std::max(run.SampleCount, 1);
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (map.X(run.Samples[static_cast<size_t>(mid)].Distance) >= from) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    // The sample found may already lie past the page's last column, when the page falls into a gap
    // between samples; the header then shows no times.
    if (lo < run.SampleCount && inside(lo)) {
      firstSample = lo;
      int32_t a = lo;
      int32_t b = run.SampleCount - 1;
      while (a < b) {
        const int32_t mid = b - (b - a) / 2;
        if (map.X(run.Samples[static_cast<size_t>(mid)].Distance) <= to) {
          a = mid;
        } else {
          b = mid - 1;
        }
      }
      lastSample = a;
    }
  } else {
    for (int32_t i = 1; i < run.SampleCount; ++i) {
      if (!inside(i)) continue;
      if (firstSample == 0) firstSample = i;
      lastSample = i;
    }
  }
  const std::string none(kNoValue);
  const std::string times =
      firstSample == 0 ? none
                       : TimeText(run.Samples[static_cast<size_t>(firstSample)]) + " \u2013 " +
                             TimeText(run.Samples[static_cast<size_t>(lastSample)]);
  // The outer ends show the kilometre asked for, not the column's reading. At 100 m per pixel a
  // range from km 12.345 may begin at a column that reads 12.400, and the header still names
  // 12.345.
  const std::string fromKm = k == 0 && layout.FromKm ? KmText(std::llround(*layout.FromKm * 1000))
                                                     : KmAt(view, layout.CountUp, from);
  const std::string toKm = to == layout.LastColumn && layout.ToKm ? KmText(std::llround(*layout.ToKm * 1000))
                                                                  : KmAt(view, layout.CountUp, to);
  const std::string km = fromKm + " \u2013 " + toKm;
  return std::string(fileName) + "    " + times + "    км " + km + "    " + MmPerKmText(layout.HundredthsPerKm) +
         " мм/км, " + std::to_string(layout.Scale) + " м/пикс    " + std::to_string(k + 1) + "/" +
         std::to_string(layout.PageCount);
}

void DrawPrintPage(VectorSink& sink, const Run& run, const View& view, const PrintLayout& layout, int64_t k,
                   bool realTape, std::string_view fileName, const Run* comparison) {
  sink.PageText(kPrintMarginMm * kPointsPerMm, (kPrintMarginMm + kHeaderBaselineMm) * kPointsPerMm, kHeaderSizePt,
                PageHeader(run, view, layout, k, fileName), clBlack);
  sink.BeginChart(layout.Placement(), layout.PageStretchColumns(k), kChartRows);
  VectorCanvas canvas(sink, layout.PageColumns, kChartRows);
  // Moves the page's first column to chart column 0: a page starting at column 950 is drawn at
  // offset -950. LayoutPrint's limit keeps the value within 32 bits.
  const auto offset = static_cast<int32_t>(-layout.PageStart(k));
  ReDraw(run, view, canvas, ViewSettings{layout.Scale, realTape, layout.CountUp, true}, offset);
  // Drawn after the run's own chart, at the same scale and offset, so that both traces line up
  // column by column.
  if (comparison) DrawComparisonTrace(*comparison, canvas, layout.Scale, offset);
  canvas.Finish();
  sink.EndChart();
}

void WritePrintPdf(const Run& run, const View& view, const PrintLayout& layout, bool realTape,
                   std::string_view fileName, OutputFile& out, const Run* comparison, int threads) {
  const double width = layout.Sheet.WidthMm * kPointsPerMm;
  const double height = layout.Sheet.HeightMm * kPointsPerMm;
  // The page function may run on several threads, so it only reads the shared run, view and layout
  // and draws into the sink it is handed. Anything added to DrawPrintPage must keep to that.
  WritePdfPages(out, threads, width, height, layout.PageCount, [&](VectorSink& sink, int64_t k) {
    DrawPrintPage(sink, run, view, layout, k, realTape, fileName, comparison);
  });
  // Reached only after all pages are written; an exception on the way leaves the output
  // uncommitted.
  out.Commit();
}

}  // namespace lenta
