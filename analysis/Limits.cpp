#include "analysis/Limits.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "data/Error.h"
#include "data/InputFile.h"
#include "data/LineReader.h"
#include "data/NumberReading.h"
#include "data/Sha256.h"

namespace lenta {
namespace {

constexpr std::string_view kHeader = "from_km,to_km,limit_kmh";
constexpr std::string_view kColourColumn = ",colour";
// A spreadsheet set for a decimal comma saves its columns with ';' and
// begins its UTF-8 text with a byte order mark.
constexpr char kSpreadsheetSeparator = ';';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr double kNoLimit = std::numeric_limits<double>::infinity();
// A limits table has a line a stretch of track; far more than any real table
// is refused before it is read into memory.
constexpr std::size_t kMaxLimitsFileBytes = std::size_t{16} << 20;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

Error BadLine(MessageId id, const std::string& message, long long line, std::string subject = {}) {
  Error error(ErrorKind::Convert, message);
  error.SetLine(line);
  error.SetId(id, std::move(subject));
  return error;
}

std::string Quoted(std::string_view text) {
  return "'" + std::string(text.substr(0, kQuotedTextBytes)) + (text.size() > kQuotedTextBytes ? "...'" : "'");
}

// A number in full, its decimal separator a point or, with
// `decimalComma`, a comma.
double ReadNumber(std::string_view field, MessageId id, std::string_view what, long long line, bool decimalComma) {
  const std::string_view text = Trimmed(field);
  std::string pointed(text);
  if (decimalComma) std::replace(pointed.begin(), pointed.end(), ',', '.');
  double value = 0;
  if (IsRealNumber(pointed)) {
    const std::string_view digits = pointed.front() == '+' ? std::string_view(pointed).substr(1) : pointed;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc() && end == digits.data() + digits.size() && std::isfinite(value)) return value;
  }
  throw BadLine(id, Quoted(text) + " is not a valid " + std::string(what), line, Quoted(text));
}

IndicationColour ReadColour(std::string_view field, long long line) {
  const std::string_view text = Trimmed(field);
  for (int c = 0; c < kColourCount; ++c) {
    const auto colour = static_cast<IndicationColour>(c);
    if (text == ColourName(colour)) return colour;
  }
  throw BadLine(MessageId::LimitsNotAColour,
                Quoted(text) + " is not a colour (white, red, yellow, green or empty for any).", line, Quoted(text));
}

}  // namespace

SpeedLimits::SpeedLimits(const std::vector<LimitRow>& rows) : rowCount_(rows.size()) {
  for (const LimitRow& row : rows) {
    ends_.push_back(row.FromKm);
    ends_.push_back(row.ToKm);
  }
  std::sort(ends_.begin(), ends_.end());
  ends_.erase(std::unique(ends_.begin(), ends_.end()), ends_.end());

  // Rows in rising order of their limit; each slot takes the limit of the
  // first row that covers it. The next free slot is found through `next`,
  // so that every slot is written once whatever the overlap.
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rows[a].LimitKmh < rows[b].LimitKmh; });
  const size_t slots = 2 * ends_.size() + 1;
  std::vector<size_t> next(slots + 1);
  for (int c = 0; c < kColourCount; ++c) {
    const auto colour = static_cast<IndicationColour>(c);
    std::vector<double>& lowest = lowest_[c];
    lowest.assign(slots, kNoLimit);
    std::iota(next.begin(), next.end(), size_t{0});
    auto find = [&next](size_t slot) {
      while (next[slot] != slot) {
        next[slot] = next[next[slot]];
        slot = next[slot];
      }
      return slot;
    };
    for (size_t r : order) {
      const LimitRow& row = rows[r];
      if (row.Colour != IndicationColour::None && row.Colour != colour) continue;
      const size_t first = SlotOf(std::min(row.FromKm, row.ToKm));
      const size_t last = SlotOf(std::max(row.FromKm, row.ToKm));
      for (size_t slot = find(first); slot <= last; slot = find(slot + 1)) {
        lowest[slot] = row.LimitKmh;
        next[slot] = slot + 1;
      }
    }
  }
}

size_t SpeedLimits::SlotOf(double km) const {
  const size_t j = static_cast<size_t>(std::lower_bound(ends_.begin(), ends_.end(), km) - ends_.begin());
  return j < ends_.size() && ends_[j] == km ? 2 * j + 1 : 2 * j;
}

size_t SpeedLimits::SlotOf(double km, Cursor& cursor) const {
  // The bound of the last lookup still holds when km lies above the end
  // before it and at most at the end it names.
  size_t j = cursor.Bound;
  const bool holds = j <= ends_.size() && (j == 0 || ends_[j - 1] < km) && (j == ends_.size() || km <= ends_[j]);
  if (!holds) j = static_cast<size_t>(std::lower_bound(ends_.begin(), ends_.end(), km) - ends_.begin());
  cursor.Bound = j;
  return j < ends_.size() && ends_[j] == km ? 2 * j + 1 : 2 * j;
}

std::optional<double> SpeedLimits::LimitOfSlot(size_t slot, IndicationColour colour) const {
  const double limit = lowest_[static_cast<int>(colour)][slot];
  if (limit == kNoLimit) return std::nullopt;
  return limit;
}

std::optional<double> SpeedLimits::LimitAt(double km, IndicationColour colour) const {
  if (rowCount_ == 0) return std::nullopt;
  return LimitOfSlot(SlotOf(km), colour);
}

std::optional<double> SpeedLimits::LimitAt(double km, IndicationColour colour, Cursor& cursor) const {
  if (rowCount_ == 0) return std::nullopt;
  return LimitOfSlot(SlotOf(km, cursor), colour);
}

std::vector<LimitRow> ParseLimits(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  LineReader reader(text);
  std::vector<LimitRow> rows;
  std::string_view line;
  if (!reader.Next(line) || Trimmed(line).empty()) {
    throw BadLine(MessageId::LimitsHeaderMissing, "the header from_km,to_km,limit_kmh is missing", 1);
  }
  const std::string_view header = Trimmed(line);
  // The header tells the form: commas, or the spreadsheet's ';' with
  // decimal commas in the numbers.
  const bool spreadsheet = header.find(kSpreadsheetSeparator) != std::string_view::npos;
  const char separator = spreadsheet ? kSpreadsheetSeparator : ',';
  std::string plainHeader(kHeader), colourHeader = std::string(kHeader) + std::string(kColourColumn);
  if (spreadsheet) {
    std::replace(plainHeader.begin(), plainHeader.end(), ',', separator);
    std::replace(colourHeader.begin(), colourHeader.end(), ',', separator);
  }
  const bool withColour = header == colourHeader;
  if (header != plainHeader && !withColour) {
    throw BadLine(MessageId::LimitsHeaderWrong,
                  "the header must be from_km,to_km,limit_kmh or from_km,to_km,limit_kmh,colour, "
                  "or the same with ';'", 1);
  }
  while (reader.Next(line)) {
    const long long number = reader.LineNumber();
    if (Trimmed(line).empty()) continue;
    // A spreadsheet saves the rows left empty as separators alone.
    if (spreadsheet && line.find_first_not_of(" \t;") == std::string_view::npos) continue;
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
      const size_t comma = line.find(separator, start);
      fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (fields.size() != 3 && !(withColour && fields.size() == 4)) {
      throw withColour ? BadLine(MessageId::LimitsFourFields,
                                 "a row needs from_km,to_km,limit_kmh and a colour or an empty field", number)
                       : BadLine(MessageId::LimitsThreeFields, "a row needs three fields: from_km,to_km,limit_kmh",
                                 number);
    }
    LimitRow row;
    row.FromKm = ReadNumber(fields[0], MessageId::LimitsNotAKilometre, "kilometre", number, spreadsheet);
    row.ToKm = ReadNumber(fields[1], MessageId::LimitsNotAKilometre, "kilometre", number, spreadsheet);
    row.LimitKmh = ReadNumber(fields[2], MessageId::LimitsNotASpeedLimit, "speed limit", number, spreadsheet);
    if (row.LimitKmh < 0) throw BadLine(MessageId::LimitsNegative, "a speed limit cannot be negative", number);
    if (fields.size() == 4) row.Colour = ReadColour(fields[3], number);
    rows.push_back(row);
  }
  return rows;
}

SpeedLimits ReadLimitsFile(const std::string& path, FileKinds kinds) {
  return SpeedLimits(ParseLimits(ReadSmallFile(path, kMaxLimitsFileBytes, kinds)));
}

LimitsRead ReadLimitsFileAndDigest(const std::string& path, FileKinds kinds) {
  const std::string text = ReadSmallFile(path, kMaxLimitsFileBytes, kinds);
  return {SpeedLimits(ParseLimits(text)), Sha256Hex(text)};
}

}  // namespace lenta
