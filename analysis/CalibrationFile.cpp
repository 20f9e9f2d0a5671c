/*
 * Reads a calibration table from text, writes one back, and finds the recorded distance that each
 * of its entries stands for in a run. ParseCalibration stops at the first row it cannot read, then
 * checks the table as a whole. ResolvePlaces repeats that check, because a table can also be put
 * together in memory, and gives one point for each entry in the table's order. CalibrationOf
 * builds a Calibration from those points, and CalibrationForRun does so for a table that may be
 * absent. Index 0 of a run's samples is the origin record, so places are looked for from index 1.
 */
#include "analysis/CalibrationFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "analysis/GoTo.h"
#include "data/Error.h"
#include "data/InputFile.h"
#include "data/TableReader.h"
#include "data/TimeText.h"

namespace lenta {
namespace {

// Joined to a column name this gives the whole header, as "time,km". ParseCalibration compares in
// this comma form for a table separated by ';' too.
constexpr std::string_view kKmColumn = ",km";

struct KindName {
  PlaceKind Kind;
  std::string_view Column;
};
// Both the reading and the writing of a header go through this list. A kind without a row here
// would match no header, and ColumnOf would give it an empty name.
constexpr KindName kKinds[] = {
    {PlaceKind::Sample, "sample"}, {PlaceKind::Time, "time"}, {PlaceKind::Distance, "distance_m"}};

std::string_view ColumnOf(PlaceKind kind) {
  for (const KindName& k : kKinds) {
    if (k.Kind == kind) return k.Column;
  }
  return {};
}

// The cut keeps a message short however long the field is. Text of exactly kQuotedTextBytes is
// whole and gets no dots.
std::string Quoted(std::string_view text) {
  return "'" + std::string(text.substr(0, kQuotedTextBytes)) + (text.size() > kQuotedTextBytes ? "...'" : "'");
}

Error BadLine(MessageId id, const std::string& message, int64_t line, std::string subject = {}) {
  Error error(ErrorKind::Convert, message);
  error.SetLine(line);
  error.SetId(id, std::move(subject));
  return error;
}

// The place of a row as its kind writes it.
bool ReadPlace(std::string_view text, bool decimalComma, CalibrationEntry& entry) {
  // The caller sets entry.Kind first, since it decides how the text is read. After a false result
  // the place in the entry means nothing, as it may have been set to 0.
  switch (entry.Kind) {
    case PlaceKind::Sample: {
      int64_t sample = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), sample);
      entry.Sample = sample;
      // from_chars accepts a minus sign and stops quietly at the first character that is no digit,
      // so both are tested here: "-3" fails on its sign and "12a" because the end is not reached.
      // Emptiness is tested before front(), which needs a character.
      return !text.empty() && text.front() != '-' && ec == std::errc() && end == text.data() + text.size();
    }
    case PlaceKind::Time: {
      // Hours, minutes and seconds, as the go-to reads a time.
      const std::optional<int32_t> seconds = ReadTimeOfDay(text);
      entry.SecondsOfDay = seconds.value_or(0);
      // The two colons make the seconds compulsory: "08:15" has only one and is refused.
      return seconds.has_value() && std::count(text.begin(), text.end(), ':') == 2;
    }
    case PlaceKind::Distance: {
      const std::optional<double> metres = TableNumber(text, decimalComma);
      entry.Metres = metres.value_or(0);
      return metres.has_value();
    }
  }
  return false;
}

std::string ShortestText(double value, bool decimalComma) {
  char buf[32];
  // Without a format to_chars picks the shorter of plain and exponent notation, at most 24
  // characters for a double, so the buffer has room.
  std::string text(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
  if (decimalComma) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

// A number as a message names it: the shortest digits that read back as
// the value, without an exponent (900000, not 9e+05). The room is that of
// the largest finite double's digits.
template <class Number>
std::string PlainText(Number value) {
  // The type of the number is kept because it decides the digits: a float 0.1 gives "0.1", but
  // widened to double first it would give "0.10000000149011612".
  char buf[400];
  return {buf, std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed).ptr};
}

// Holds for 0 to 99 only: 7 gives "07", while 100 would give a first character past '9'.
std::string TwoDigits(int32_t v) { return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)}; }

// How a message names a place as the file writes it.
std::string PlaceText(const CalibrationEntry& entry) {
  // Each text is one word, a space and then the place. CalibrationText and ResolvePlaces cut the
  // word off again, so a change of this form must be carried over to both.
  switch (entry.Kind) {
    case PlaceKind::Sample:
      return "sample " + std::to_string(entry.Sample);
    case PlaceKind::Time:
      // For example 29109 seconds: 29109 / 3600 = 8, 29109 / 60 % 60 = 5 and 29109 % 60 = 9, which
      // gives "time 08:05:09".
      return "time " + TwoDigits(entry.SecondsOfDay / 3600) + ":" + TwoDigits(entry.SecondsOfDay / 60 % 60) + ":" +
             TwoDigits(entry.SecondsOfDay % 60);
    case PlaceKind::Distance:
      return "distance " + PlainText(static_cast<double>(entry.Metres)) + " m";
  }
  return {};
}

// What the run reaches in the terms of a kind of place, for the message
// on a place outside it.
std::string ReachText(PlaceKind kind, int64_t firstSample, const Run& run, float lowest, float highest) {
  const int32_t count = std::min<int32_t>(run.SampleCount, static_cast<int32_t>(run.Samples.size()));
  if (count < 2) return "which has no sample";
  switch (kind) {
    case PlaceKind::Sample:
      // The origin record has no number, so count records hold count - 1 samples: with 5 records
      // and a first number of 1 the text says 1 to 4, with a first number of 0 it says 0 to 3.
      return "which has samples " + std::to_string(firstSample) + " to " + std::to_string(firstSample + count - 2);
    case PlaceKind::Time:
      return "which runs from " + TimeText(run.Samples[1]) + " to " +
             TimeText(run.Samples[static_cast<size_t>(count - 1)]);
    case PlaceKind::Distance:
      return "which reaches from " + PlainText(lowest) + " m to " + PlainText(highest) + " m";
  }
  return {};
}

// The faults a table shows without a run: one place given twice, and for
// a table of recorded distances the whole of the Calibration's own checks,
// which need nothing else.
void RefuseFaultsOfTable(const CalibrationTable& table) {
  const std::vector<CalibrationEntry>& entries = table.Entries;
  const bool distances = std::all_of(entries.begin(), entries.end(),
                                     [](const CalibrationEntry& e) { return e.Kind == PlaceKind::Distance; });
  if (distances) {
    // all_of is true for an empty list, so a table without rows arrives here and passes without a
    // Calibration being built from no points.
    if (entries.empty()) return;
    std::vector<CalibrationPoint> points;
    points.reserve(entries.size());
    for (const CalibrationEntry& entry : entries) points.push_back({entry.Metres, entry.Km, entry.Line});
    // Built only so that its constructor can throw; the object itself is dropped.
    const Calibration check(std::move(points), true);
    return;
  }
  // Each kind's places with their rows, sorted: the table's order keeps the
  // later of two equal places second.
  std::vector<std::pair<int64_t, size_t>> samples, times;
  std::vector<std::pair<Extended, size_t>> metres;
  for (size_t n = 0; n < entries.size(); ++n) {
    const CalibrationEntry& e = entries[n];
    if (e.Kind == PlaceKind::Sample) samples.emplace_back(e.Sample, n);
    if (e.Kind == PlaceKind::Time) times.emplace_back(e.SecondsOfDay, n);
    if (e.Kind == PlaceKind::Distance) metres.emplace_back(e.Metres, n);
  }
  std::optional<size_t> twice;
  auto findTwice = [&twice](auto& places) {
    std::sort(places.begin(), places.end());
    for (size_t i = 1; i < places.size(); ++i) {
      // Keeps the earliest row that repeats a place. Samples 5, 7, 7, 5 sort to (5,0) (5,3) (7,1)
      // (7,2); the repeats are rows 3 and 2, so row 2 is kept and reported as point 3.
      if (places[i].first == places[i - 1].first && (!twice || places[i].second < *twice)) twice = places[i].second;
    }
  };
  findTwice(samples);
  findTwice(times);
  findTwice(metres);
  if (twice) {
    const CalibrationEntry& e = entries[*twice];
    throw PointGivenTwice({e.Metres, e.Km, e.Line}, *twice + 1);
  }
}

}  // namespace

CalibrationTable ParseCalibration(std::string_view text) {
  TableReader reader(text);
  if (reader.Header().empty()) {
    throw BadLine(MessageId::CalibrationHeaderMissing,
                  "the header sample,km, time,km or distance_m,km is missing", 1);
  }
  CalibrationTable table;
  table.Spreadsheet = reader.Spreadsheet();
  bool known = false;
  for (const KindName& kind : kKinds) {
    if (reader.HeaderIs(std::string(kind.Column) + std::string(kKmColumn))) {
      table.Kind = kind.Kind;
      known = true;
    }
  }
  if (!known) {
    throw BadLine(MessageId::CalibrationHeaderWrong,
                  "the header must be sample,km, time,km or distance_m,km, or the same with ';'", 1);
  }
  while (reader.Next()) {
    const int64_t number = reader.Line();
    // Checked before any field is fetched, so that fields 0 and 1 both exist below.
    if (reader.FieldCount() != 2) {
      throw BadLine(MessageId::CalibrationTwoFields, "a row needs two fields: the place and its kilometre", number);
    }
    CalibrationEntry entry;
    entry.Kind = table.Kind;
    entry.Line = number;
    const std::string_view place = reader.Field(0);
    if (!ReadPlace(place, table.Spreadsheet, entry)) {
      throw BadLine(MessageId::CalibrationNotAPlace,
                    Quoted(place) + " is not a valid " + std::string(ColumnOf(table.Kind)), number, Quoted(place));
    }
    const std::optional<double> value = reader.Number(1);
    if (!value) {
      const std::string_view km = reader.Field(1);
      throw BadLine(MessageId::CalibrationNotAKilometre, Quoted(km) + " is not a valid kilometre", number, Quoted(km));
    }
    entry.Km = *value;
    table.Entries.push_back(entry);
  }
  // What the file gets wrong by itself is told before any run is read.
  RefuseFaultsOfTable(table);
  return table;
}

CalibrationTable ReadCalibrationFile(const std::string& path, FileKinds kinds) {
  return ParseCalibration(ReadTableFile(path, kinds));
}

std::string CalibrationText(const CalibrationTable& table) {
  // The decimal comma and the ';' go together: with ',' between the fields as well, a row could
  // not be split again.
  const std::string separator(1, table.Spreadsheet ? kSpreadsheetSeparator : ',');
  const std::string_view bom = table.Spreadsheet ? kByteOrderMark : std::string_view();
  std::string text = std::string(bom) + std::string(ColumnOf(table.Kind)) + separator + "km\n";
  for (const CalibrationEntry& entry : table.Entries) {
    // The table's kind decides what is written, not the entry's. Entries of mixed kinds have to go
    // through AsDistances first, or their places would come out as the unset 0.
    switch (table.Kind) {
      case PlaceKind::Sample:
        text += std::to_string(entry.Sample);
        break;
      case PlaceKind::Time:
        // Drops the five characters of "time ".
        text += PlaceText(entry).substr(5);
        break;
      case PlaceKind::Distance:
        text += ShortestText(static_cast<double>(entry.Metres), table.Spreadsheet);
        break;
    }
    text += separator + ShortestText(static_cast<double>(entry.Km), table.Spreadsheet) + "\n";
  }
  return text;
}

std::vector<CalibrationPoint> ResolvePlaces(const CalibrationTable& table, const Run& run, std::string_view runName) {
  RefuseFaultsOfTable(table);
  const int32_t count = std::min<int32_t>(run.SampleCount, static_cast<int32_t>(run.Samples.size()));
  // The run reaches the distances of its samples, the origin's included.
  float lowest = 0;
  float highest = 0;
  for (int32_t i = 1; i < count; ++i) {
    lowest = std::min(lowest, run.Samples[static_cast<size_t>(i)].Distance);
    highest = std::max(highest, run.Samples[static_cast<size_t>(i)].Distance);
  }
  // The sample of each entry's time, 0 for an entry of another kind.
  std::vector<int32_t> times;
  std::vector<size_t> timed;
  for (size_t n = 0; n < table.Entries.size(); ++n) {
    if (table.Entries[n].Kind != PlaceKind::Time) continue;
    times.push_back(table.Entries[n].SecondsOfDay);
    timed.push_back(n);
  }
  std::vector<int32_t> samples(table.Entries.size(), 0);
  const std::vector<int32_t> found = SamplesAtTimes(run, times);
  // found follows the order of times, and timed leads each result back to its entry. An entry
  // whose time no sample reaches keeps 0, which is free to mean "none" because index 0 is the
  // origin.
  for (size_t k = 0; k < timed.size(); ++k) samples[timed[k]] = found[k];
  std::vector<CalibrationPoint> points;
  points.reserve(table.Entries.size());
  for (size_t n = 0; n < table.Entries.size(); ++n) {
    const CalibrationEntry& entry = table.Entries[n];
    int32_t sample = 0;
    Extended metres = entry.Metres;
    bool inside = count > 1;
    switch (entry.Kind) {
      case PlaceKind::Sample:
        inside = inside && entry.Sample >= table.FirstSample && entry.Sample - table.FirstSample < count - 1;
        // With a first number of 1 and 5 records, sample 4 passes as 3 < 4 and gives index 4,
        // while sample 5 fails as 4 < 4. With a first number of 0, sample 0 gives index 1.
        sample = inside ? static_cast<int32_t>(entry.Sample - table.FirstSample + 1) : 0;
        break;
      case PlaceKind::Time:
        sample = inside ? samples[n] : 0;
        inside = sample != 0;
        break;
      case PlaceKind::Distance:
        inside = inside && metres >= lowest && metres <= highest;
        break;
    }
    if (!inside) {
      const std::string place = PlaceText(entry);
      std::string message = "the calibration's " + place + " lies outside the run";
      if (!runName.empty()) message.append(" of ").append(runName);
      message.append(", ").append(ReachText(entry.Kind, table.FirstSample, run, lowest, highest));
      Error error(ErrorKind::Convert, message);
      error.SetLine(entry.Line);
      // The subject is the place without its leading word, such as "900000 m".
      error.SetId(MessageId::CalibrationOutsideRun, place.substr(place.find(' ') + 1));
      throw error;
    }
    // A distance entry leaves sample at 0 and keeps its own metres. Two entries can end at the
    // same distance here, for instance two times before one sample; that is not compared here but
    // left to the Calibration built from the points.
    if (sample != 0) metres = run.Samples[static_cast<size_t>(sample)].Distance;
    points.push_back({metres, entry.Km, entry.Line});
  }
  return points;
}

std::shared_ptr<const Calibration> CalibrationOf(const CalibrationTable& table, const Run& run, bool countUp,
                                                 std::string_view runName) {
  return std::make_shared<const Calibration>(ResolvePlaces(table, run, runName), countUp);
}

std::shared_ptr<const Calibration> CalibrationForRun(const CalibrationTable* table, const std::string& tableName,
                                                     const Run& run, bool countUp) {
  if (!table) return nullptr;
  try {
    return CalibrationOf(*table, run, countUp);
  } catch (const Error& e) {
    std::string where = tableName;
    if (e.Line() > 0) where += ":" + std::to_string(e.Line());
    throw Error(e.Kind(), where + ": " + e.Message());
  }
}

CalibrationTable AsDistances(const CalibrationTable& table, const Run& run) {
  const std::vector<CalibrationPoint> points = ResolvePlaces(table, run);
  CalibrationTable distances{PlaceKind::Distance, table.Spreadsheet, table.Entries};
  // Works by index, which relies on ResolvePlaces giving its points in the order of the entries.
  // Each entry keeps its kilometre and line.
  for (size_t i = 0; i < points.size(); ++i) {
    distances.Entries[i].Kind = PlaceKind::Distance;
    distances.Entries[i].Metres = points[i].Metres;
  }
  return distances;
}

}  // namespace lenta
