#pragma once
// The summaries of runs as a table, a row a run: CSV with a header, or one
// JSON object a line with the same keys, in the formats of the events table.
#include <string>
#include <string_view>

#include "analysis/Review.h"
#include "analysis/RunSummary.h"
#include "export/EventTable.h"

namespace lenta {

// What comes before the first row: the CSV header line, nothing for JSON.
std::string_view SummaryTableHeader(EventFormat format);

// Appends the row of the run read from `recording`: the recording, its
// SHA-256 in hexadecimal, the first and last time (HH:MM:SS, none without
// samples), the samples, the length, running and stopped time (seconds),
// the average speed while moving (none when the run never moves), the
// highest speed, the kilometres under each colour (no colour, white, red,
// yellow, green) and the count of each kind of event. Kilometres have three
// decimals, speeds are the shortest decimals that read back to the same
// value; a value that is missing is an empty CSV field or a JSON null.
void AppendSummaryRow(std::string& out, EventFormat format, std::string_view recording, const RunSummary& summary);

// The limits file a table's events were found with: the path it was read
// from and the SHA-256 of its bytes; both empty without one.
struct LimitsNamed {
  std::string_view Path;
  std::string_view Sha256Hex;
};

// The table with the counts of a review after the others: events
// confirmed, dismissed and with no verdict, and verdicts gone stale; then
// the limits file, as the review's limits may be any file it names.
std::string_view ReviewedSummaryTableHeader(EventFormat format);
void AppendReviewedSummaryRow(std::string& out, EventFormat format, std::string_view recording,
                              const RunSummary& summary, const VerdictCounts& verdicts, const LimitsNamed& limits);

}  // namespace lenta
