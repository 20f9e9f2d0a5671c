#pragma once
// The events of runs as a table: CSV with a header, or one JSON object a
// line with the same keys.
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Events.h"
#include "analysis/Review.h"

namespace lenta {

enum class EventFormat { Csv, JsonLines };

// What comes before the first row: the CSV header line, nothing for JSON.
std::string_view EventTableHeader(EventFormat format);

// Appends one row for each event of the run read from `file`. Times are
// HH:MM:SS, kilometres have three decimals (to the metre), metres and
// speeds are the shortest decimals that read back to the same single; a
// value that an event lacks is an empty CSV field or a JSON null.
void AppendEventRows(std::string& out, EventFormat format, std::string_view file, const std::vector<Event>& events);

// The table with the review's two further columns, verdict ("confirmed",
// "dismissed" or empty, null in JSON) and comment, after the others.
std::string_view ReviewedEventTableHeader(EventFormat format);
void AppendReviewedEventRows(std::string& out, EventFormat format, std::string_view file,
                             const std::vector<Event>& events, const Review& review);

}  // namespace lenta
