/*
 * Turns a table of speed limits over kilometre ranges into a lookup that gives the lowest limit at
 * a kilometre for an indication colour. The text is parsed into rows, with the first bad line
 * ending the reading by an Error that carries its line number. The constructor then cuts the line
 * at every row end into slots and works out the lowest limit of each slot per colour beforehand. A
 * lookup is therefore one search for the slot and one array read, and a cursor can spare the
 * search along a walk.
 */
#include "analysis/Limits.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

#include "data/Error.h"
#include "data/InputFile.h"
#include "data/Sha256.h"
#include "data/TableReader.h"

namespace lenta {
namespace {

constexpr std::string_view kHeader = "from_km,to_km,limit_kmh";
constexpr std::string_view kColourColumn = ",colour";
// Marks a slot that no row covers; being above any finite limit, it never reaches a caller as a
// number, since LimitOfSlot turns it into nullopt.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

Error BadLine(MessageId id, const std::string& message, long long line, std::string subject = {}) {
  Error error(ErrorKind::Convert, message);
  error.SetLine(line);
  error.SetId(id, std::move(subject));
  return error;
}

// A text of exactly kQuotedTextBytes is shown whole; only a longer one is cut and marked with
// dots.
std::string Quoted(std::string_view text) {
  return "'" + std::string(text.substr(0, kQuotedTextBytes)) + (text.size() > kQuotedTextBytes ? "...'" : "'");
}

// A field as a number in the file's decimal separator.
double ReadNumber(const TableReader& table, size_t column, MessageId id, std::string_view what) {
  if (const std::optional<double> value = table.Number(column)) return *value;
  const std::string_view text = table.Field(column);
  throw BadLine(id, Quoted(text) + " is not a valid " + std::string(what), table.Line(), Quoted(text));
}

IndicationColour ReadColour(std::string_view text, long long line) {
  // An empty field has no case of its own: it too must equal the name of one of the colours.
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
  // With n distinct ends, odd slot 2j+1 is the point ends_[j] itself and even slot 2j the open
  // stretch just below it. Ends 0, 5, 10 give 7 slots: km 3 falls in slot 2, km 5 in slot 3, km 12
  // in slot 6.
  const size_t slots = 2 * ends_.size() + 1;
  std::vector<size_t> next(slots + 1);
  for (int c = 0; c < kColourCount; ++c) {
    const auto colour = static_cast<IndicationColour>(c);
    std::vector<double>& lowest = lowest_[c];
    lowest.assign(slots, kNoLimit);
    std::iota(next.begin(), next.end(), size_t{0});
    auto find = [&next](size_t slot) {
      while (next[slot] != slot) {
        // Halves the path while walking it, so later searches skip long filled stretches quickly.
        next[slot] = next[next[slot]];
        slot = next[slot];
      }
      return slot;
    };
    for (size_t r : order) {
      const LimitRow& row = rows[r];
      // A row with colour None counts for every colour.
      if (row.Colour != IndicationColour::None && row.Colour != colour) continue;
      // A row may be written with its kilometres falling, so the ends are ordered here.
      const size_t first = SlotOf(std::min(row.FromKm, row.ToKm));
      const size_t last = SlotOf(std::max(row.FromKm, row.ToKm));
      // Both ends of a row are covered, so where two rows touch the lower limit wins. With 0 to 5
      // at 80 and 5 to 10 at 60, the 60 fills slots 3 to 5 first; the 80 then writes 1 and 2, and
      // find(3) jumps to 6, which ends the loop.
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
  // Checking j against the size first keeps a bound from beyond this table from indexing ends_;
  // such a bound just leads to a new search.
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
  TableReader table(text);
  std::vector<LimitRow> rows;
  if (table.Header().empty()) {
    throw BadLine(MessageId::LimitsHeaderMissing, "the header from_km,to_km,limit_kmh is missing", 1);
  }
  const bool withColour = table.HeaderIs(std::string(kHeader) + std::string(kColourColumn));
  if (!table.HeaderIs(kHeader) && !withColour) {
    throw BadLine(MessageId::LimitsHeaderWrong,
                  "the header must be from_km,to_km,limit_kmh or from_km,to_km,limit_kmh,colour, "
                  "or the same with ';'", 1);
  }
  while (table.Next()) {
    const long long number = table.Line();
    const size_t fields = table.FieldCount();
    if (fields != 3 && !(withColour && fields == 4)) {
      throw withColour ? BadLine(MessageId::LimitsFourFields,
                                 "a row needs from_km,to_km,limit_kmh and a colour or an empty field", number)
                       : BadLine(MessageId::LimitsThreeFields, "a row needs three fields: from_km,to_km,limit_kmh",
                                 number);
    }
    LimitRow row;
    row.FromKm = ReadNumber(table, 0, MessageId::LimitsNotAKilometre, "kilometre");
    row.ToKm = ReadNumber(table, 1, MessageId::LimitsNotAKilometre, "kilometre");
    row.LimitKmh = ReadNumber(table, 2, MessageId::LimitsNotASpeedLimit, "speed limit");
    // Zero is accepted as a limit.
    if (row.LimitKmh < 0) throw BadLine(MessageId::LimitsNegative, "a speed limit cannot be negative", number);
    // Under the four-column header a row may still have three fields; its colour then stays as
    // LimitRow sets it.
    if (fields == 4) row.Colour = ReadColour(table.Field(3), number);
    rows.push_back(row);
  }
  return rows;
}

SpeedLimits ReadLimitsFile(const std::string& path, FileKinds kinds) {
  return SpeedLimits(ParseLimits(ReadTableFile(path, kinds)));
}

LimitsRead ReadLimitsFileAndDigest(const std::string& path, FileKinds kinds) {
  // The text is read once for both uses, so the digest belongs to exactly the text the rows came
  // from.
  const std::string text = ReadTableFile(path, kinds);
  return {SpeedLimits(ParseLimits(text)), Sha256Hex(text)};
}

}  // namespace lenta
