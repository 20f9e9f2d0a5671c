/*
 * Turns the comparison of two runs into CSV or JSON lines text. The header text goes out first,
 * then the rows are appended. Both formats share one pass over the values and differ in what
 * surrounds each one.
 */
#include "export/CompareTable.h"

#include <cmath>

#include "data/FixedText.h"
#include "export/TableFields.h"

namespace lenta {
namespace {

constexpr std::string_view kCsvHeader =
    "km,time,other_time,speed_kmh,other_speed_kmh,elapsed_s,other_elapsed_s,delta_s\n";

// Indexed by the running field count, so the order must match that in which AppendCompareRows
// writes its values.
constexpr std::string_view kJsonKeys[] = {"km", "time", "other_time", "speed_kmh", "other_speed_kmh",
                                          "elapsed_s", "other_elapsed_s", "delta_s"};

void AppendPassageTime(std::string& out, const Passage& passage) {
  // The clock's second at the passage; a passage computed a hair short of
  // a whole second is at that second.
  constexpr double kSlack = 1e-6;
  // The day wraps after the floor: 86399.9999999 plus the slack floors to 86400, which becomes 0
  // and so 00:00:00.
  const auto seconds = static_cast<int64_t>(std::floor(passage.TimeOfDay + kSlack)) % 86'400;
  AppendTime(out, static_cast<uint16_t>(seconds / 60), static_cast<uint16_t>(seconds % 60));
}

}  // namespace

std::string_view CompareTableHeader(EventFormat format) { return format == EventFormat::Csv ? kCsvHeader : ""; }

std::string PassageTimeText(const Passage& passage) {
  std::string text;
  AppendPassageTime(text, passage);
  return text;
}

void AppendCompareRows(std::string& out, EventFormat format, const std::vector<CompareRow>& rows) {
  const bool json = format == EventFormat::JsonLines;
  for (const CompareRow& r : rows) {
    int field = 0;
    // Call once before each value: it writes the separator and key, then moves to the next key.
    auto next = [&](bool quoted) {
      if (json) {
        out += field == 0 ? "{\"" : ",\"";
        out.append(kJsonKeys[field]);
        out += quoted ? "\":\"" : "\":";
      } else if (field > 0) {
        out += ',';
      }
      ++field;
    };
    auto close = [&](bool quoted) {
      if (json && quoted) out += '"';
    };
    next(false);
    AppendKm(out, r.Km);
    for (const Passage* p : {&r.Main, &r.Other}) {
      next(true);
      AppendPassageTime(out, *p);
      close(true);
    }
    for (double value : {r.Main.Speed, r.Other.Speed, r.MainElapsed, r.OtherElapsed, r.Delta}) {
      next(false);
      // JSON has no literal for NaN or infinity.
      if (json && !std::isfinite(value)) {
        out += "null";
      } else {
        out += UnsignedZeroFixedText(value, 1);
      }
    }
    out += json ? "}\n" : "\n";
  }
}

}  // namespace lenta
