#pragma once
// The comparison of two runs as a table: CSV with a header, or one JSON
// object a line with the same keys.
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Compare.h"
#include "export/EventTable.h"

namespace lenta {

// What comes before the first row: the CSV header line, nothing for JSON.
std::string_view CompareTableHeader(EventFormat format);

// Appends one line for each row: the kilometre to the metre, each run's
// time of day at its first passage (HH:MM:SS, the second the clock showed),
// each run's speed there, its seconds since k0 and the difference, all with
// one decimal.
void AppendCompareRows(std::string& out, EventFormat format, const std::vector<CompareRow>& rows);

// The time of day of a passage as HH:MM:SS.
std::string PassageTimeText(const Passage& passage);

}  // namespace lenta
