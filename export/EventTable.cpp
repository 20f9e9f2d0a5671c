#include "export/EventTable.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "data/FixedText.h"
#include "data/TimeText.h"
#include "data/Utf8.h"

namespace lenta {
namespace {

constexpr std::string_view kCsvHeader =
    "file,kind,start_time,end_time,duration_s,start_km,end_km,start_m,end_m,max_speed_kmh,limit_kmh,detail\n";

// A kilometre a little below zero is still kilometre zero to the metre.
void AppendKm(std::string& out, double km) { out += UnsignedZeroFixedText(km, 3); }

template <class Number>
void AppendShortest(std::string& out, Number value) {
  char buf[32];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

void AppendTime(std::string& out, uint16_t minutes, uint16_t seconds) {
  char buf[kTimeTextSize];
  out.append(buf, PutTime(buf, minutes, seconds));
}

// RFC 4180: a field with a comma, a quote or a line end goes in quotes,
// its quotes doubled.
void AppendCsvText(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A JSON string. A file name may hold any bytes; those that are not UTF-8
// become U+FFFD, so that every line is valid JSON.
void AppendJsonText(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", c);
      out += buf;
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (const size_t length = Utf8SequenceLength(text.substr(i))) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += "\\uFFFD";
      ++i;
    }
  }
  out += '"';
}

template <class Number>
void AppendJsonNumber(std::string& out, Number value) {
  if (std::isfinite(value)) {
    AppendShortest(out, value);
  } else {
    out += "null";
  }
}

void AppendCsvRow(std::string& out, std::string_view file, const Event& e) {
  AppendCsvText(out, file);
  out += ',';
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

}  // namespace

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
