/*
 * Turns a run's summary into one table row, a CSV line or a JSON object on its own line. Both
 * public append functions lead to AppendRow, which hands the fields in a fixed order to a
 * RowWriter; the writer puts the key before a value in JSON and leaves it out in CSV. The reviewed
 * form passes its verdict counts and limits file as pointers, and a null pointer leaves those
 * columns out.
 */
#include "export/SummaryTable.h"

#include <optional>

#include "export/TableFields.h"

namespace lenta {
namespace {

// CSV rows carry no keys, so only position ties a value to its column: a field added or moved in
// AppendRow needs the same change here and in kReviewedCsvHeader. The colour and event columns
// follow the numeric order of IndicationColour and EventKind, which the loops there run through.
constexpr std::string_view kCsvHeader =
    "recording,sha256,first_time,last_time,samples,length_km,running_s,stopped_s,average_moving_kmh,"
    "highest_speed_kmh,no_colour_km,white_km,red_km,yellow_km,green_km,stop_events,red_events,"
    "indication_events,aux_fall_events,overspeed_events,gap_events\n";
constexpr std::string_view kReviewedCsvHeader =
    "recording,sha256,first_time,last_time,samples,length_km,running_s,stopped_s,average_moving_kmh,"
    "highest_speed_kmh,no_colour_km,white_km,red_km,yellow_km,green_km,stop_events,red_events,"
    "indication_events,aux_fall_events,overspeed_events,gap_events,confirmed,dismissed,unjudged,stale,limits,"
    "limits_sha256\n";

// The name of a colour in its column's key: no_colour_km, white_km, ...
std::string ColourKey(IndicationColour colour) {
  // The colour without a name gives "no_colour_km", not a bare "_km".
  const std::string_view name = ColourName(colour);
  return (name.empty() ? std::string("no_colour") : std::string(name)) + "_km";
}

// Writes the fields of a row one after another, each under its key in
// JSON and in the column of the header in CSV.
class RowWriter {
 public:
  // The brace opened here is closed by End, so a writer serves one row.
  RowWriter(std::string& out, EventFormat format) : out_(out), json_(format == EventFormat::JsonLines) {
    if (json_) out_ += '{';
  }
  void Text(std::string_view key, std::optional<std::string_view> text) {
    Key(key);
    if (!text) {
      if (json_) out_ += "null";
    } else if (json_) {
      AppendJsonText(out_, *text);
    } else {
      AppendCsvText(out_, *text);
    }
  }
  // Value cannot be deduced through std::optional from a plain number, so callers name the type;
  // plain and optional numbers can then both be passed.
  template <class Value>
  void Number(std::string_view key, std::optional<Value> value) {
    Key(key);
    if (!value) {
      if (json_) out_ += "null";
    } else if (json_) {
      AppendJsonNumber(out_, *value);
    } else {
      AppendShortest(out_, *value);
    }
  }
  void Km(std::string_view key, double metres) {
    Key(key);
    AppendKm(out_, metres / 1000.0);
  }
  void End() { out_ += json_ ? "}\n" : "\n"; }

 private:
  void Key(std::string_view key) {
    // The comma goes before every field but the first, so a missing CSV value keeps its place as
    // an empty field.
    if (!first_) out_ += ',';
    first_ = false;
    if (!json_) return;
    out_ += '"';
    out_.append(key);
    out_ += "\":";
  }

  std::string& out_;
  bool json_;
  bool first_ = true;
};

// A run without samples has no times, whatever the minutes and seconds hold; the row then shows an
// empty field or null.
std::optional<std::string> Time(const RunSummary& s, uint16_t minutes, uint16_t seconds) {
  if (s.Samples == 0) return std::nullopt;
  std::string text;
  AppendTime(text, minutes, seconds);
  return text;
}

void AppendRow(std::string& out, EventFormat format, std::string_view recording, const RunSummary& summary,
               const VerdictCounts* verdicts, const LimitsNamed* limits = nullptr) {
  const RunStatistics& stats = summary.Statistics;
  RowWriter row(out, format);
  row.Text("recording", recording);
  row.Text("sha256", Sha256::Hex(summary.Digest));
  const std::optional<std::string> first = Time(summary, summary.FirstMinutes, summary.FirstSeconds);
  const std::optional<std::string> last = Time(summary, summary.LastMinutes, summary.LastSeconds);
  row.Text("first_time", first);
  row.Text("last_time", last);
  row.Number<int32_t>("samples", summary.Samples);
  row.Km("length_km", summary.LengthMetres);
  row.Number<int64_t>("running_s", stats.RunningSeconds);
  row.Number<int64_t>("stopped_s", stats.StoppedSeconds);
  row.Number<double>("average_moving_kmh", stats.AverageMovingSpeed);
  row.Number<float>("highest_speed_kmh", stats.HighestSpeed);
  for (int c = 0; c < kColourCount; ++c) {
    row.Km(ColourKey(static_cast<IndicationColour>(c)), stats.MetresByColour[c]);
  }
  for (int k = 0; k < kEventKindCount; ++k) {
    row.Number<int32_t>(std::string(EventKindName(static_cast<EventKind>(k))) + "_events", summary.EventCounts[k]);
  }
  if (verdicts) {
    row.Number<int32_t>("confirmed", verdicts->Confirmed);
    row.Number<int32_t>("dismissed", verdicts->Dismissed);
    row.Number<int32_t>("unjudged", verdicts->Unjudged);
    row.Number<int32_t>("stale", verdicts->Stale);
  }
  if (limits) {
    // An empty path means no limits file, and the digest is then left out too, whatever it holds.
    const bool none = limits->Path.empty();
    row.Text("limits", none ? std::nullopt : std::optional<std::string_view>(limits->Path));
    row.Text("limits_sha256", none ? std::nullopt : std::optional<std::string_view>(limits->Sha256Hex));
  }
  row.End();
}

}  // namespace

std::string_view SummaryTableHeader(EventFormat format) { return format == EventFormat::Csv ? kCsvHeader : ""; }

std::string_view ReviewedSummaryTableHeader(EventFormat format) {
  return format == EventFormat::Csv ? kReviewedCsvHeader : "";
}

void AppendSummaryRow(std::string& out, EventFormat format, std::string_view recording, const RunSummary& summary) {
  AppendRow(out, format, recording, summary, nullptr);
}

void AppendReviewedSummaryRow(std::string& out, EventFormat format, std::string_view recording,
                              const RunSummary& summary, const VerdictCounts& verdicts, const LimitsNamed& limits) {
  AppendRow(out, format, recording, summary, &verdicts, &limits);
}

}  // namespace lenta
