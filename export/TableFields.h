#pragma once
// The fields of the tables lenta writes for many runs (events, summaries)
// as CSV and as JSON, each appended to a row: numbers the same under every
// locale, texts quoted as each format needs.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace lenta {

// The shortest text that reads back to the same value.
template <class Number>
void AppendShortest(std::string& out, Number value) {
  char buf[32];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

// Kilometres to the metre, three decimals; a kilometre a little below zero
// is still kilometre zero.
void AppendKm(std::string& out, double km);

// HH:MM:SS.
void AppendTime(std::string& out, uint16_t minutes, uint16_t seconds);

// RFC 4180: a field with a comma, a quote or a line end goes in quotes,
// its quotes doubled.
void AppendCsvText(std::string& out, std::string_view text);

// A JSON string. A file name may hold any bytes; those that are not UTF-8
// become U+FFFD, so that every line is valid JSON.
void AppendJsonText(std::string& out, std::string_view text);

// A number, or null where it is not finite.
template <class Number>
void AppendJsonNumber(std::string& out, Number value) {
  if (std::isfinite(value)) {
    AppendShortest(out, value);
  } else {
    out += "null";
  }
}

}  // namespace lenta
