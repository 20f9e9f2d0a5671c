/*
 * Writes events as CSV or JSON lines, with or without the verdict and comment of a review. The
 * plain and the reviewed table share the same two row writers; for a reviewed table each finished
 * row is then reopened at its end and extended. Rows are appended to the caller's string without
 * clearing it, so the events of several files can follow one header.
 */
#include "export/EventTable.h"

#include <cmath>

#include "export/TableFields.h"

namespace lenta {
namespace {

// The column order is the order in which AppendCsvRow writes its twelve fields; change them
// together.
constexpr std::string_view kCsvHeader =
    "file,kind,start_time,end_time,duration_s,start_km,end_km,start_m,end_m,max_speed_kmh,limit_kmh,detail\n";
// Has to begin with the columns of kCsvHeader, since reviewed rows start as plain ones.
constexpr std::string_view kReviewedCsvHeader =
    "file,kind,start_time,end_time,duration_s,start_km,end_km,start_m,end_m,max_speed_kmh,limit_kmh,detail,verdict,"
    "comment\n";

void AppendCsvRow(std::string& out, std::string_view file, const Event& e) {
  AppendCsvText(out, file);
  out += ',';
  // The kind goes out without quoting, so its name must hold no comma, quote or line break.
  out.append(EventKindName(e.Kind));
  out += ',';
  AppendTime(out, e.StartMinutes, e.StartSeconds);
  out += ',';
  AppendTime(out, e.EndMinutes, e.EndSeconds);
  out += ',';
  AppendShortest(out, e.DurationSeconds);
  out += ',';
  AppendKm(out, e.StartKm);
  out += ',';
  AppendKm(out, e.EndKm);
  out += ',';
  AppendShortest(out, e.StartMetres);
  out += ',';
  AppendShortest(out, e.EndMetres);
  out += ',';
  AppendShortest(out, e.MaxSpeed);
  out += ',';
  // Without a limit the field stays empty, but both commas are written, so detail keeps its
  // column.
  if (e.Limit) AppendShortest(out, *e.Limit);
  out += ',';
  AppendCsvText(out, EventDetail(e));
  out += '\n';
}

void AppendJsonRow(std::string& out, std::string_view file, const Event& e) {
  out += "{\"file\":";
  AppendJsonText(out, file);
  out += ",\"kind\":\"";
  out.append(EventKindName(e.Kind));
  out += "\",\"start_time\":\"";
  AppendTime(out, e.StartMinutes, e.StartSeconds);
  out += "\",\"end_time\":\"";
  AppendTime(out, e.EndMinutes, e.EndSeconds);
  out += "\",\"duration_s\":";
  AppendShortest(out, e.DurationSeconds);
  // JSON has no literal for NaN or infinity, so such a kilometre becomes null under its key.
  for (auto [key, km] : {std::pair{",\"start_km\":", e.StartKm}, std::pair{",\"end_km\":", e.EndKm}}) {
    out += key;
    if (std::isfinite(km)) {
      AppendKm(out, km);
    } else {
      out += "null";
    }
  }
  out += ",\"start_m\":";
  AppendJsonNumber(out, e.StartMetres);
  out += ",\"end_m\":";
  AppendJsonNumber(out, e.EndMetres);
  out += ",\"max_speed_kmh\":";
  AppendJsonNumber(out, e.MaxSpeed);
  out += ",\"limit_kmh\":";
  if (e.Limit) {
    AppendJsonNumber(out, *e.Limit);
  } else {
    out += "null";
  }
  out += ",\"detail\":";
  const std::string detail = EventDetail(e);
  if (detail.empty()) {
    out += "null";
  } else {
    AppendJsonText(out, detail);
  }
  out += "}\n";
}

// Puts the verdict and the comment of `entry` (none: no verdict, no
// comment) in place of the row's line end, or of its closing brace.
void AppendVerdict(std::string& out, EventFormat format, const EventReview* entry) {
  const Verdict verdict = entry ? entry->Verdict : Verdict::None;
  const std::string_view comment = entry ? std::string_view(entry->Comment) : std::string_view();
  // Relies on out ending in a row just written: this drops the line feed that ends both formats.
  out.pop_back();
  if (format == EventFormat::Csv) {
    out += ',';
    out.append(VerdictName(verdict));
    out += ',';
    AppendCsvText(out, comment);
    out += '\n';
    return;
  }
  // Drops the closing brace as well, so a row ending in "detail":null} goes on as
  // "detail":null,"verdict":null and is closed again below.
  out.pop_back();
  out += ",\"verdict\":";
  if (verdict == Verdict::None) {
    out += "null";
  } else {
    AppendJsonText(out, VerdictName(verdict));
  }
  out += ",\"comment\":";
  AppendJsonText(out, comment);
  out += "}\n";
}

}  // namespace

std::string_view ReviewedEventTableHeader(EventFormat format) {
  return format == EventFormat::Csv ? kReviewedCsvHeader : "";
}

void AppendReviewedEventRows(std::string& out, EventFormat format, std::string_view file,
                             const std::vector<Event>& events, const Review& review) {
  for (const Event& e : events) {
    if (format == EventFormat::Csv) {
      AppendCsvRow(out, file, e);
    } else {
      AppendJsonRow(out, file, e);
    }
    // Must directly follow the row it extends, as it edits the end of out; a null result from Find
    // counts as no verdict and no comment.
    AppendVerdict(out, format, review.Find(KeyOf(e)));
  }
}

std::string_view EventTableHeader(EventFormat format) { return format == EventFormat::Csv ? kCsvHeader : ""; }

void AppendEventRows(std::string& out, EventFormat format, std::string_view file, const std::vector<Event>& events) {
  for (const Event& e : events) {
    if (format == EventFormat::Csv) {
      AppendCsvRow(out, file, e);
    } else {
      AppendJsonRow(out, file, e);
    }
  }
}

}  // namespace lenta
