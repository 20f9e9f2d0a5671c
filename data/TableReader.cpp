/*
 * Turns table text into trimmed fields and numbers, one row at a time. The constructor reads the
 * header, and a ';' in it settles both the separator and the decimal comma for the rows that
 * follow. Next then splits each row into views of the line, which Field and Number read by column
 * index.
 */
#include "data/TableReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "data/NumberReading.h"

namespace lenta {
namespace {

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

// A line with n separators gives n + 1 fields, empty ones included: "a,,b" gives "a", "" and "b".
// The fields are views into `line`, so they last only as long as its bytes do.
void Split(std::string_view line, char separator, std::vector<std::string_view>& fields) {
  fields.clear();
  for (size_t start = 0;;) {
    const size_t cut = line.find(separator, start);
    fields.push_back(TrimmedField(line.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start)));
    if (cut == std::string_view::npos) return;
    start = cut + 1;
  }
}

}  // namespace

std::string_view TrimmedField(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<double> TableNumber(std::string_view text, bool decimalComma) {
  std::string pointed(text);
  if (decimalComma) std::replace(pointed.begin(), pointed.end(), ',', '.');
  if (!IsRealNumber(pointed)) return std::nullopt;
  // from_chars takes no leading plus, so "+3,5" with a decimal comma is parsed as "3.5".
  const std::string_view digits = pointed.front() == '+' ? std::string_view(pointed).substr(1) : pointed;
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

TableReader::TableReader(std::string_view text) : lines_(WithoutByteOrderMark(text)) {
  std::string_view line;
  if (!lines_.Next(line)) return;
  header_ = TrimmedField(line);
  // Must be set before Separator() is used below, which depends on it.
  spreadsheet_ = header_.find(kSpreadsheetSeparator) != std::string::npos;
  // Split would make one empty column name of a blank header; this way there are no columns.
  if (header_.empty()) return;
  Split(header_, Separator(), fields_);
  columns_.assign(fields_.begin(), fields_.end());
  // Until Next reads a row, Field must give empty text, not the header's names.
  fields_.clear();
}

bool TableReader::HeaderIs(std::string_view columns) const {
  std::string expected(columns);
  std::replace(expected.begin(), expected.end(), ',', Separator());
  return header_ == expected;
}

std::optional<std::size_t> TableReader::ColumnOf(std::string_view name) const {
  // The match is exact, and of columns with the same name the first is taken.
  const auto found = std::find(columns_.begin(), columns_.end(), name);
  if (found == columns_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - columns_.begin());
}

bool TableReader::Next() {
  std::string_view line;
  while (lines_.Next(line)) {
    if (TrimmedField(line).empty()) continue;
    // A spreadsheet saves the rows left empty as separators alone.
    if (spreadsheet_ && line.find_first_not_of(" \t;") == std::string_view::npos) continue;
    Split(line, Separator(), fields_);
    return true;
  }
  fields_.clear();
  return false;
}

std::string_view TableReader::Field(std::size_t column) const {
  return column < fields_.size() ? fields_[column] : std::string_view();
}

std::optional<double> TableReader::Number(std::size_t column) const {
  return TableNumber(Field(column), spreadsheet_);
}

std::string ReadTableFile(const std::string& path, FileKinds kinds) {
  return ReadSmallFile(path, kMaxTableFileBytes, kinds);
}

}  // namespace lenta
