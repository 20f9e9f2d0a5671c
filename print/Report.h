#pragma once
// The protocol of a decoded run as a PDF, in Russian: first the recording
// (name, SHA-256, times, length), the settings its events were found with
// (thresholds, limits, calibration), its statistics and the table of its
// events with the review's verdicts and comments, continued over as many
// pages as it needs, then the stale verdicts and the remarks; after them the
// tape at a true scale as the print lays it out, each event's stretch marked
// in a band above the chart with its row number in the table, and each
// remark as a flag with its name, "Зам. 1". All text is real text in DejaVu Sans.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Events.h"
#include "analysis/Review.h"
#include "chart/VectorSink.h"
#include "chart/View.h"
#include "data/Run.h"
#include "print/PrintLayout.h"

namespace lenta {

class OutputFile;

// The band between a tape page's header and its chart that holds the marks.
inline constexpr double kReportMarkBandMm = 10;
inline constexpr RgbColor kEventMarkColor = Rgb(0, 90, 200);
// The window's colour of remarks.
inline constexpr RgbColor kRemarkMarkColor = Rgb(255, 128, 0);

// The columns of the events table: each caption, where the column begins
// and how wide it is, in millimetres from the left margin, and whether it
// holds numbers, set flush right in it. The captions wrap in their columns;
// the comment, last, wraps too.
struct ReportColumn {
  std::string_view Caption;
  double LeftMm;
  double WidthMm;
  bool Number = false;
};
inline constexpr ReportColumn kReportColumns[] = {
    {"№", 0, 6, true},
    {"Событие", 8, 32},
    {"Начало", 42, 12},
    {"Конец", 56, 12},
    {"Длительность, с", 70, 20, true},
    {"Начало, км", 92, 15, true},
    {"Конец, км", 109, 14, true},
    {"Макс. скорость, км/ч", 125, 22, true},
    {"Ограничение, км/ч", 149, 19, true},
    {"Подробности", 170, 26},
    {"Вердикт", 198, 21},
    {"Комментарий", 221, 56},
};

// The event kinds, the colours and the verdicts in Russian, as the window
// names them.
std::string_view EventKindCaption(EventKind kind);
std::string_view VerdictCaption(Verdict verdict);
// EventDetail with the colours in Russian ("жёлтый > красный").
std::string ReportDetail(const Event& event);

// What the report tells of the run beside its samples.
struct ReportContent {
  std::string RecordingName;
  std::string Sha256Hex;
  std::string LimitsFile;  // empty without limits, else the path it was read from
  std::string LimitsSha256;  // the SHA-256 of the limits file's bytes as read
  EventSettings Settings;  // those the events were found with
  std::vector<Event> Events;
  lenta::Review Review;    // an empty one when there is none
  bool RealTape = false;
};

// The tape page layout: the print's layout of the sheet less the mark band.
// `view` is set up at the print scale of the whole sheet.
PrintLayout LayoutReportTape(const Run& run, const View& view, const PrintSheet& sheet, int32_t hundredthsPerKm,
                             bool countUp);

// Tape page k on the sink: the print's header and chart, the chart lowered
// by the band, and the marks of the events and remarks in the band.
void DrawReportTapePage(VectorSink& sink, const Run& run, const View& view, const PrintLayout& layout, int64_t k,
                        const ReportContent& content);

// The whole report as a PDF to `out`, which is committed. The table pages
// lie on the layout's sheet turned landscape. A long tape is drawn on up to
// `threads` threads, the same pages as on one.
void WriteReportPdf(const Run& run, const View& view, const PrintLayout& layout, const ReportContent& content,
                    OutputFile& out, int threads = 1);

}  // namespace lenta
