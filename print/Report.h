#pragma once
// The protocol of a decoded run as a PDF, in Russian: first the recording
// (name, SHA-256, times, length), the settings its events were found with
// (thresholds, limits, calibration), its statistics and the table of its
// events with the review's verdicts and comments, continued over as many
// pages as it needs, then the stale verdicts and the remarks; after them the
// tape at a true scale as the print lays it out, each event's stretch marked
// in a band above the chart with its row number in the table, and each
// remark with its number. All text is real text in DejaVu Sans.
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
inline constexpr RgbColor kRemarkMarkColor = Rgb(200, 0, 120);

// The columns of the events table: each caption and where the column
// begins, in millimetres from the left margin. The comment, last, wraps.
struct ReportColumn {
  std::string_view Caption;
  double LeftMm;
};
inline constexpr ReportColumn kReportColumns[] = {
    {"№", 0},          {"Событие", 9},    {"Начало", 38},    {"Конец", 55},
    {"Длит., с", 72},  {"Км от", 87},     {"Км до", 105},    {"Vmax, км/ч", 123},
    {"Огр.", 142},     {"Подробно", 153}, {"Оценка", 182},   {"Комментарий", 206},
};

// The event kinds, the colours and the verdicts in the report's words.
std::string_view EventKindCaption(EventKind kind);
std::string_view VerdictCaption(Verdict verdict);
// EventDetail with the colours in Russian ("жёлтый>красный").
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
// lie on the layout's sheet turned landscape.
void WriteReportPdf(const Run& run, const View& view, const PrintLayout& layout, const ReportContent& content,
                    OutputFile& out);

}  // namespace lenta
