#include "print/Report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "analysis/Measure.h"
#include "analysis/RunStatistics.h"
#include "analysis/RunSummary.h"
#include "chart/ChartMapping.h"
#include "data/FixedText.h"
#include "data/TimeText.h"
#include "data/Utf8.h"
#include "export/OutputFile.h"
#include "export/PdfPages.h"
#include "export/TableFields.h"
#include "export/VectorFile.h"

namespace lenta {
namespace {

constexpr double kTitleSizePt = 14;
constexpr double kHeadingSizePt = 10;
constexpr double kTextSizePt = 8;
constexpr double kLineMm = 4.2;        // from baseline to baseline at kTextSizePt
// The events table is set smaller, so that its columns hold the window's
// names on a line.
constexpr double kTableSizePt = 7;
constexpr double kTableLineMm = 3.7;
// Beside the number of a row continued from the page before.
constexpr std::string_view kContinued = "(продолжение)";
constexpr double kHeadingGapMm = 2.5;  // before a heading
// The mark band's lanes, from the chart upward: a bar and the number above it.
constexpr int kMarkLanes = 3;
constexpr double kLaneMm = kReportMarkBandMm / kMarkLanes;
constexpr double kMarkBarMm = 0.9;
constexpr double kMarkLabelSizePt = 5.5;
constexpr double kMarkLabelMm = 2.2;  // the room a label takes along the run, per character
// A remark's staff and flag.
constexpr double kStaffMm = 0.3;
constexpr double kFlagMm = 1.8;
constexpr RgbColor kRuleColor = Rgb(128, 128, 128);

double Pt(double mm) { return mm * kPointsPerMm; }

std::string_view ColourCaption(IndicationColour colour) {
  // The enum's value is the index, so the names must keep the order of IndicationColour.
  constexpr std::string_view kNames[kColourCount] = {"нет", "белый", "красный", "жёлтый", "зелёный"};
  return kNames[static_cast<int>(colour)];
}

// A remark's name on the tape and in the list: a word, so that it never
// reads as an event's number.
std::string RemarkLabel(size_t index) { return fmt::format("Зам. {}", index + 1); }

size_t Utf8Length(std::string_view text) {
  size_t chars = 0;
  for (unsigned char c : text) chars += (c & 0xC0u) != 0x80u;
  return chars;
}

std::string Shortest(double value) {
  std::string text;
  AppendShortest(text, value);
  return text;
}

std::string Km(double km) {
  std::string text;
  AppendKm(text, km);
  return text;
}

// Cuts a text into lines that `fits` takes, at blanks where it can and
// inside a word where it must; line ends of the text end lines too.
template <class Fits>
std::vector<std::string> Wrapped(std::string_view text, Fits fits) {
  if (text.find_first_of("\n\r\t") == std::string_view::npos && fits(text)) return {std::string(text)};
  std::vector<std::string> lines;
  std::string line;
  size_t lastBlank = std::string::npos;  // in line
  auto flush = [&] {
    lines.push_back(line);
    line.clear();
    lastBlank = std::string::npos;
  };
  for (size_t i = 0; i < text.size();) {
    const size_t length = std::max<size_t>(1, Utf8SequenceLength(text.substr(i)));
    const std::string_view c = text.substr(i, length);
    i += length;
    if (c == "\n") {
      flush();
      continue;
    }
    const size_t before = line.size();
    if (c == "\r" || c == "\t") {
      line += ' ';
    } else {
      line.append(c);
    }
    if (c == " " || c == "\t") lastBlank = before;
    if (before > 0 && !fits(std::string_view(line))) {
      if (lastBlank != std::string::npos && lastBlank > 0 && lastBlank != before) {
        std::string rest = line.substr(lastBlank + 1);
        line.erase(lastBlank);
        flush();
        line = std::move(rest);
      } else if (c != " ") {
        std::string last = line.substr(before);
        line.erase(before);
        flush();
        line = std::move(last);
      }
    }
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// The cells of an event's row, in the order of kReportColumns.
std::vector<std::string> RowCells(size_t row, const Event& e) {
  std::vector<std::string> cells;
  cells.push_back(std::to_string(row));
  cells.emplace_back(EventKindCaption(e.Kind));
  std::string start, end;
  AppendTime(start, e.StartMinutes, e.StartSeconds);
  AppendTime(end, e.EndMinutes, e.EndSeconds);
  cells.push_back(start);
  cells.push_back(end);
  cells.push_back(std::to_string(e.DurationSeconds));
  cells.push_back(Km(e.StartKm));
  cells.push_back(Km(e.EndKm));
  cells.push_back(FixedText(static_cast<double>(e.MaxSpeed), 1));
  cells.push_back(e.Limit ? Shortest(*e.Limit) : std::string());
  cells.push_back(ReportDetail(e));
  return cells;
}

// The table pages: lines of text from the top of each page down, a new
// page when one is full.
class TextPages {
 public:
  TextPages(VectorDocument& document, const PrintSheet& sheet) : document_(document), sheet_(sheet) {}

  // Room for `lines` lines of text on this page, or the next one.
  void Need(int lines) {
    if (!Fits(lines * kLineMm)) NewPage();
  }
  // Whether `mm` more millimetres of lines fit on this page.
  bool Fits(double mm) const { return y_ + mm <= sheet_.HeightMm - kPrintMarginMm; }
  // Marks where a page's rows begin, below what heads them.
  void MarkTop() { top_ = y_; }
  void Title(std::string_view text) {
    y_ += 5;
    Sink().PageText(Pt(kPrintMarginMm), Pt(y_), kTitleSizePt, text, clBlack);
    y_ += 4;
  }
  void Heading(std::string_view text) {
    Need(3);
    y_ += kHeadingGapMm + kLineMm;
    Sink().PageText(Pt(kPrintMarginMm), Pt(y_), kHeadingSizePt, text, clBlack);
    y_ += 1;
  }
  // A line of text, wrapped.
  void Text(std::string_view text) {
    const double width = sheet_.WidthMm - 2 * kPrintMarginMm;
    for (const std::string& line : Wrapped(text, [&](std::string_view l) { return WidthMm(l) <= width; })) {
      Need(1);
      y_ += kLineMm;
      Sink().PageText(Pt(kPrintMarginMm), Pt(y_), kTextSizePt, line, clBlack);
    }
  }
  // A row of cells at the columns' places, each wrapped in its column.
  // `onNewPage` runs where the row starts a page, and where a row longer
  // than a page goes on to the next one.
  template <class OnNewPage>
  void Row(const std::vector<std::string>& cells, OnNewPage onNewPage) {
    std::vector<std::vector<std::string>> lines;
    size_t height = 1;
    for (size_t c = 0; c < cells.size(); ++c) {
      const double width = kReportColumns[c].WidthMm;
      lines.push_back(Wrapped(cells[c], [&](std::string_view l) { return TableWidthMm(l) <= width; }));
      height = std::max(height, lines.back().size());
    }
    // A row a page holds starts one where it does not fit; a longer one
    // starts where it is.
    const bool longerThanAPage = static_cast<double>(height) * kTableLineMm > sheet_.HeightMm - kPrintMarginMm - top_;
    if (!Fits(static_cast<double>(height) * kTableLineMm) && (!longerThanAPage || !Fits(kTableLineMm))) {
      NewPage();
      onNewPage();
    }
    for (size_t l = 0; l < height; ++l) {
      const bool continued = l > 0 && !Fits(kTableLineMm);
      if (continued) {
        NewPage();
        onNewPage();
      }
      y_ += kTableLineMm;
      for (size_t c = 0; c < cells.size(); ++c) {
        if (l < lines[c].size()) Cell(c, y_, lines[c][l]);
      }
      // The part on a new page names its row.
      if (continued && l >= lines[0].size() && l >= lines[1].size()) {
        Cell(0, y_, lines[0][0]);
        Cell(1, y_, kContinued);
      }
    }
  }
  void Rule() {
    y_ += 1.2;
    const double left = Pt(kPrintMarginMm);
    const double right = Pt(sheet_.WidthMm - kPrintMarginMm);
    Sink().FillBoxes({VectorBox{left, Pt(y_), right, Pt(y_ + 0.2)}}, kRuleColor);
  }

 private:
  VectorSink& Sink() { return document_.Page(); }
  double WidthMm(std::string_view text) const { return document_.TextAdvance(kTextSizePt, text) / kPointsPerMm; }
  double TableWidthMm(std::string_view text) const {
    return document_.TextAdvance(kTableSizePt, text) / kPointsPerMm;
  }
  // A number flush right in its column, anything else flush left.
  void Cell(size_t column, double y, std::string_view text) {
    if (text.empty()) return;
    const ReportColumn& c = kReportColumns[column];
    const double left = c.Number ? c.LeftMm + c.WidthMm - TableWidthMm(text) : c.LeftMm;
    Sink().PageText(Pt(kPrintMarginMm + left), Pt(y), kTableSizePt, text, clBlack);
  }
  void NewPage() {
    document_.NextPage(Pt(sheet_.WidthMm), Pt(sheet_.HeightMm));
    y_ = kPrintMarginMm;
  }

  VectorDocument& document_;
  PrintSheet sheet_;
  double y_ = kPrintMarginMm;
  double top_ = kPrintMarginMm;
};

std::vector<std::string> HeaderCells() {
  std::vector<std::string> cells;
  for (const ReportColumn& c : kReportColumns) cells.emplace_back(c.Caption);
  return cells;
}

std::string ThresholdsText(const EventThresholds& t) {
  return fmt::format(
      "Пороги: стоянка — скорость ниже {} км/ч не короче {} с; падение дополнительного значения от {} делений "
      "шкалы; допуск над ограничением {} км/ч, превышение не короче {} с; разрыв записи — больше {} с.",
      Shortest(t.StopSpeed), t.StopMinSeconds, Shortest(t.AuxFall), Shortest(t.Margin), t.OverspeedMinSeconds,
      t.GapMinSeconds);
}

std::string CalibrationText(const Review& review) {
  if (review.Calibration.empty()) return "Привязка: нет.";
  std::string text = fmt::format("Привязка: {} точ.:", review.Calibration.size());
  for (const CalibrationPoint& p : review.Calibration) {
    text += fmt::format(" {} м — км {};", FixedText(static_cast<double>(p.Metres), 1),
                        Km(static_cast<double>(p.Km)));
  }
  // Each point ends in a semicolon, and the last one gives way to the full stop. The text cannot
  // be empty here.
  text.back() = '.';
  return text;
}

std::string CountingText(const ReportContent& content) {
  const KmCounting& km = content.Settings.Km;
  // With the true kilometre in use, the starting kilometre and the direction are left out of the
  // text.
  if (km.TrueKm) return "Километры — по привязке.";
  return fmt::format("Километры: от {} {}.", Km(km.StartKm), km.CountUp ? "по возрастанию" : "по убыванию");
}

void WriteTablePages(VectorDocument& document, const PrintSheet& sheet, const Run& run,
                     const ReportContent& content) {
  const std::vector<TSample>& samples = run.Samples;
  const RunSummary summary = SummaryOf(samples, content.Events, content.Settings.Km.TrueKm.get());
  const RunStatistics& stats = summary.Statistics;
  const Review& review = content.Review;
  TextPages pages(document, sheet);
  pages.Title("Протокол расшифровки");
  pages.Text("Запись: " + content.RecordingName);
  pages.Text("SHA-256: " + content.Sha256Hex);
  if (summary.Samples > 0) {
    std::string first, last;
    AppendTime(first, summary.FirstMinutes, summary.FirstSeconds);
    AppendTime(last, summary.LastMinutes, summary.LastSeconds);
    pages.Text(fmt::format("Время: {} – {}; отсчётов: {}; длина: {} км.", first, last, summary.Samples,
                           Km(summary.LengthMetres / 1000.0)));
  } else {
    pages.Text("Отсчётов нет.");
  }
  pages.Text(ThresholdsText(content.Settings.Thresholds));
  if (content.LimitsFile.empty()) {
    pages.Text("Ограничения скорости: нет.");
  } else {
    // The file as read, so that reports from different folders tell which.
    const std::string digest = content.LimitsSha256.empty() ? "" : " (SHA-256 " + content.LimitsSha256 + ")";
    pages.Text("Ограничения скорости: " + content.LimitsFile + digest + ".");
  }
  pages.Text(CalibrationText(review));
  pages.Text(CountingText(content));

  pages.Heading("Статистика");
  pages.Text(fmt::format("В движении: {}; на стоянках: {}; стоянок: {}.", DurationText(stats.RunningSeconds),
                         DurationText(stats.StoppedSeconds), stats.Stops));
  pages.Text(fmt::format("Средняя скорость в движении: {} км/ч; наибольшая скорость: {} км/ч.",
                         stats.AverageMovingSpeed ? FixedText(*stats.AverageMovingSpeed, 1) : std::string("—"),
                         FixedText(stats.HighestSpeed, 1)));
  std::string colours = "Пройдено по цветам:";
  for (int c = 1; c < kColourCount; ++c) {
    colours += fmt::format(" {} {} км;", ColourCaption(static_cast<IndicationColour>(c)),
                           Km(stats.MetresByColour[static_cast<size_t>(c)] / 1000.0));
  }
  colours += fmt::format(" без цвета {} км.", Km(stats.MetresByColour[0] / 1000.0));
  pages.Text(colours);
  const VerdictCounts counts = CountVerdicts(review, content.Events);
  pages.Text(fmt::format("Событий: {}; подтверждено: {}; отклонено: {}; без вердикта: {}; устаревших вердиктов: {}.",
                         content.Events.size(), counts.Confirmed, counts.Dismissed, counts.Unjudged, counts.Stale));

  pages.Heading("События");
  const std::vector<std::string> header = HeaderCells();
  auto tableHeader = [&] {
    pages.Row(header, [] {});
    pages.Rule();
    pages.MarkTop();
  };
  tableHeader();
  for (size_t i = 0; i < content.Events.size(); ++i) {
    const Event& e = content.Events[i];
    std::vector<std::string> cells = RowCells(i + 1, e);
    const EventReview* entry = review.Find(KeyOf(e));
    cells.emplace_back(VerdictCaption(entry ? entry->Verdict : Verdict::None));
    cells.push_back(entry ? entry->Comment : std::string());
    pages.Row(cells, tableHeader);
  }

  const ReviewMatch match = MatchReview(review, content.Events);
  if (!match.StaleEntries.empty()) {
    pages.Heading("Устаревшие вердикты (событие больше не находится)");
    for (int32_t index : match.StaleEntries) {
      const EventReview& entry = review.Events[static_cast<size_t>(index)];
      std::string text = fmt::format("{}, отсчёты {}–{}: {}", EventKindCaption(entry.Event.Kind),
                                     entry.Event.FirstSample, entry.Event.LastSample, VerdictCaption(entry.Verdict));
      if (!entry.Comment.empty()) text += (entry.Verdict == Verdict::None ? "" : "; ") + entry.Comment;
      pages.Text(text);
    }
  }
  if (!review.Remarks.empty()) {
    pages.Heading("Замечания");
    for (size_t i = 0; i < review.Remarks.size(); ++i) {
      const Remark& r = review.Remarks[i];
      pages.Text(fmt::format("{} — км {}: {}", RemarkLabel(i), Km(content.Settings.Km.KmOf(static_cast<float>(r.Metres))),
                             r.Text));
    }
  }
}

// Lowers the chart of a print page by the mark band; its header stays.
class LoweredChart final : public VectorSink {
 public:
  explicit LoweredChart(VectorSink& sink) : sink_(sink) {}
  void BeginChart(const ChartPlacement& placement, int32_t width, int32_t height) override {
    ChartPlacement lowered = placement;
    // The top edge moves and the pixel size stays, so the chart keeps its height. It stays on the
    // page because LayoutReportTape laid it out for a sheet shorter by the same band.
    lowered.Top += Pt(kReportMarkBandMm);
    sink_.BeginChart(lowered, width, height);
  }
  void EndChart() override { sink_.EndChart(); }
  void FillBoxes(const std::vector<VectorBox>& boxes, RgbColor color) override { sink_.FillBoxes(boxes, color); }
  void StrokePath(const VectorPath& path, double width, StrokeEnds ends, RgbColor color) override {
    sink_.StrokePath(path, width, ends, color);
  }
  // DrawPrintPage writes its header through this call in points of the page, so the text is passed
  // on unmoved.
  void PageText(double x, double baseline, double size, std::string_view utf8, RgbColor color) override {
    sink_.PageText(x, baseline, size, utf8, color);
  }

 private:
  VectorSink& sink_;
};

// A mark along the run: its columns at offset 0, its label and its lane.
struct Mark {
  int64_t First = 0;
  int64_t Last = 0;
  std::string Label;
  RgbColor Color = kEventMarkColor;
  int Lane = 0;
  bool Remark = false;  // a flag on a staff, not a bar
};

// The marks of the events and the remarks, each in the lowest lane free
// where it lies; where none is, in the lane that frees first.
std::vector<Mark> MarksOf(const ReportContent& content, const PrintLayout& layout) {
  const ChartMapping map(0, layout.Scale);
  std::vector<Mark> marks;
  for (size_t i = 0; i < content.Events.size(); ++i) {
    const Event& e = content.Events[i];
    const int64_t a = map.X(e.StartMetres);
    const int64_t b = map.X(e.EndMetres);
    marks.push_back({std::min(a, b), std::max(a, b), std::to_string(i + 1), kEventMarkColor, 0});
  }
  for (size_t i = 0; i < content.Review.Remarks.size(); ++i) {
    const int64_t x = map.X(static_cast<float>(content.Review.Remarks[i].Metres));
    marks.push_back({x, x, RemarkLabel(i), kRemarkMarkColor, 0, true});
  }
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.First < b.First; });
  // Where each lane is taken up to, in millimetres along the run.
  double laneEnd[kMarkLanes];
  std::fill(std::begin(laneEnd), std::end(laneEnd), -1e300);
  for (Mark& m : marks) {
    const double left = static_cast<double>(m.First) * layout.PixelWidthMm;
    const double right = std::max(static_cast<double>(m.Last + 1) * layout.PixelWidthMm,
                                  left + kMarkLabelMm * static_cast<double>(Utf8Length(m.Label)) + (m.Remark ? kFlagMm : 0));
    int lane = 0;
    while (lane < kMarkLanes && laneEnd[lane] > left) ++lane;
    if (lane == kMarkLanes) lane = static_cast<int>(std::min_element(laneEnd, laneEnd + kMarkLanes) - laneEnd);
    m.Lane = lane;
    laneEnd[lane] = right;
  }
  return marks;
}

void DrawMarks(VectorSink& sink, const PrintLayout& layout, int64_t k, const std::vector<Mark>& marks) {
  const int64_t from = layout.PageStart(k);
  const int64_t to = from + layout.PageColumns;  // exclusive
  const double chartTopMm = kPrintMarginMm + kHeaderHeightMm + kReportMarkBandMm;
  const double pageLeftMm = kPrintMarginMm;
  const double pageRightMm = kPrintMarginMm + static_cast<double>(layout.PageColumns) * layout.PixelWidthMm;
  for (const Mark& m : marks) {
    if (m.Last < from || m.First >= to) continue;
    const double left = pageLeftMm + static_cast<double>(std::max(m.First, from) - from) * layout.PixelWidthMm;
    const double right =
        pageLeftMm + static_cast<double>(std::min(m.Last + 1, to) - from) * layout.PixelWidthMm;
    const double bottom = chartTopMm - m.Lane * kLaneMm - 0.3;
    if (m.Remark) {
      // A staff from the band's top down to the chart, its flag at the top
      // of its lane and the label after the flag.
      const double flagTop = bottom - kLaneMm + 0.3;
      sink.FillBoxes({VectorBox{Pt(left), Pt(chartTopMm - kReportMarkBandMm), Pt(left + kStaffMm), Pt(chartTopMm)},
                      VectorBox{Pt(left), Pt(flagTop), Pt(left + kFlagMm), Pt(flagTop + kMarkBarMm * 1.6)}},
                     m.Color);
      if (left < pageRightMm) {
        sink.PageText(Pt(left + kFlagMm + 0.4), Pt(flagTop + kMarkBarMm * 1.6), kMarkLabelSizePt, m.Label, m.Color);
      }
      continue;
    }
    sink.FillBoxes({VectorBox{Pt(left), Pt(bottom - kMarkBarMm), Pt(std::max(right, left + 0.3)), Pt(bottom)}},
                   m.Color);
    // The label where the mark begins, on the page that shows its start.
    if (m.First >= from && left < pageRightMm) {
      sink.PageText(Pt(left), Pt(bottom - kMarkBarMm - 0.4), kMarkLabelSizePt, m.Label, m.Color);
    }
  }
}

}  // namespace

std::string_view EventKindCaption(EventKind kind) {
  switch (kind) {
    case EventKind::Stop:
      return "Стоянка";
    case EventKind::Red:
      return "Движение на красный";
    case EventKind::Indication:
      return "Смена показания";
    case EventKind::AuxFall:
      return "Падение доп. значения";
    case EventKind::Overspeed:
      return "Превышение скорости";
    case EventKind::Gap:
      return "Разрыв записи";
  }
  return {};
}

// No verdict gives an empty caption, on which the table's blank cell and the text of the stale
// entries rely.
std::string_view VerdictCaption(Verdict verdict) {
  switch (verdict) {
    case Verdict::Confirmed:
      return "подтверждено";
    case Verdict::Dismissed:
      return "отклонено";
    case Verdict::None:
      break;
  }
  return {};
}

std::string ReportDetail(const Event& event) {
  if (event.Kind != EventKind::Indication) return EventDetail(event);
  return std::string(ColourCaption(event.FromColour)) + " > " + std::string(ColourCaption(event.ToColour));
}

PrintLayout LayoutReportTape(const Run& run, const View& view, const PrintSheet& sheet, int32_t hundredthsPerKm,
                             bool countUp) {
  // Taking the band off the height makes the chart's rows lower, which leaves room for
  // LoweredChart to move the chart down. The full sheet is put back afterwards, since the pages of
  // the PDF take their size from it. The empty range lays out the whole run.
  const PrintSheet lessBand{sheet.WidthMm, sheet.HeightMm - kReportMarkBandMm};
  PrintLayout layout = LayoutPrint(run, view, lessBand, hundredthsPerKm, PrintRange{}, countUp);
  layout.Sheet = sheet;
  return layout;
}

void DrawReportTapePage(VectorSink& sink, const Run& run, const View& view, const PrintLayout& layout, int64_t k,
                        const ReportContent& content) {
  LoweredChart lowered(sink);
  DrawPrintPage(lowered, run, view, layout, k, content.RealTape, content.RecordingName);
  // The marks are given in points of the page, so they are drawn once DrawPrintPage has ended the
  // chart. They are worked out anew on each call; WriteReportPdf does so once for all its pages.
  DrawMarks(sink, layout, k, MarksOf(content, layout));
}

void WriteReportPdf(const Run& run, const View& view, const PrintLayout& layout, const ReportContent& content,
                    OutputFile& out, int threads) {
  const PrintSheet tableSheet{std::max(layout.Sheet.WidthMm, layout.Sheet.HeightMm),
                              std::min(layout.Sheet.WidthMm, layout.Sheet.HeightMm)};
  const PdfLeadPages tables{Pt(tableSheet.WidthMm), Pt(tableSheet.HeightMm), [&](VectorDocument& document) {
                              WriteTablePages(document, tableSheet, run, content);
                            }};
  const std::vector<Mark> marks = MarksOf(content, layout);
  WritePdfPages(
      out, threads, Pt(layout.Sheet.WidthMm), Pt(layout.Sheet.HeightMm), layout.PageCount,
      [&](VectorSink& sink, int64_t k) {
        LoweredChart lowered(sink);
        DrawPrintPage(lowered, run, view, layout, k, content.RealTape, content.RecordingName);
        DrawMarks(sink, layout, k, marks);
      },
      &tables);
  out.Commit();
}

}  // namespace lenta
