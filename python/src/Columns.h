#pragma once
// Tables as Python sees them: a dict of numpy columns of equal length, in a
// fixed order. Text columns are arrays of Python str (None where a value is
// missing), numbers have the types that keep their values exact.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Events.h"
#include "analysis/Review.h"
#include "analysis/RunSummary.h"
#include "python/src/Batch.h"

namespace lenta::python {

namespace py = pybind11;

// The events of one recording with what their columns hold beyond the
// events themselves: the kilometres as lenta-cli writes them and the
// details. Made where the events are found, on a batch's threads without
// Python's lock, so that little is left for the part that holds it.
struct ColumnEvents {
  std::vector<Event> Events;  // StartKm and EndKm to the metre, as written
  std::vector<std::string> Details;
  // With a review, its entry of each event (an empty one for none).
  std::vector<EventReview> Judged;
};
ColumnEvents ForColumns(std::vector<Event> events, const Review* review = nullptr);

// The events of one recording and the name its rows carry.
struct EventRows {
  py::object Recording;
  const ColumnEvents* Events = nullptr;
};

// kind, start_time, end_time, duration_s, start_km, end_km, start_m, end_m,
// max_speed_kmh, limit_kmh, detail, after a recording column when
// `withRecording`: the columns of `lenta-cli events` with the values it
// writes. Kilometres are those it writes to the metre, the metres and
// speeds the singles it writes in their shortest form, a missing limit NaN
// and a missing detail None. When `reviewed`, then verdict ("confirmed",
// "dismissed" or None) and comment (str), as events --review writes them.
py::dict EventColumns(const std::vector<EventRows>& parts, bool withRecording, bool reviewed = false);

// The summary of one recording and the name its row carries.
struct SummaryRow {
  py::object Recording;
  const RunSummary* Summary = nullptr;
  VerdictCounts Verdicts;  // with a review
};

// recording, sha256, first_time, last_time, samples, length_km, running_s,
// stopped_s, average_moving_kmh, highest_speed_kmh, the kilometres under
// each colour (no_colour_km, white_km, ...) and the count of each kind of
// event (stop_events, ...): the columns of `lenta-cli summary` with the
// values it writes; None for a time and NaN for an average it leaves empty.
// With `reviewed`, then confirmed, dismissed, unjudged and stale.
py::dict SummaryColumns(const std::vector<SummaryRow>& rows, bool reviewed = false);

// The kilometre a table writes (to the metre), read back: the double
// nearest to its text.
double KmAsWritten(double km);
// The key of the column of a colour's kilometres: no_colour_km, white_km ...
std::string ColourKmKey(IndicationColour colour);

// The failed recordings: recording, line (0 for none) and message.
struct FailedRecording {
  py::object Recording;
  const Failure* Why = nullptr;
};
py::dict ErrorColumns(const std::vector<FailedRecording>& failures);

// Text of the core, which may hold bytes of an 8-bit code page, as a str:
// UTF-8 where it is, each other byte as \xNN.
py::str TextOf(std::string_view text);

// An array of n Python objects, all None, and the slot of its i-th.
py::array ObjectColumn(size_t n);
void PutObject(py::array& column, size_t i, py::object value);

}  // namespace lenta::python
