/*
 * Builds the numpy columns that Python receives for events, summaries and failed loads. Work that
 * needs no Python objects is done first: ForColumns matches verdicts, rounds kilometres and writes
 * details, and may run on a thread without Python's lock. The dict builders then run with the lock
 * held, allocate their columns at the final length and fill them row by row, text through
 * PutObject and numbers through raw pointers. Object columns start out as None, so a slot that is
 * left alone reads as a missing value.
 */
#include "python/src/Columns.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "data/FixedText.h"
#include "data/Sha256.h"
#include "data/TimeText.h"

namespace lenta::python {
namespace {

// Kilometres are written to the metre.
constexpr int kKmDecimals = 3;


py::str TimeOf(uint16_t minutes, uint16_t seconds) {
  char text[kTimeTextSize];
  // The length comes from the end pointer that PutTime returns, so the text needs no terminating
  // NUL.
  return py::str(text, static_cast<size_t>(PutTime(text, minutes, seconds) - text));
}

// One str for each kind, shared by all its rows.
class KindNames {
 public:
  const py::object& Of(EventKind kind) {
    // A slot is null until its kind is first met. The cast to uint8_t keeps the index below the
    // 256 slots whatever the kind's value. Python's lock must be held, since a str may be made
    // here.
    py::object& name = names_[static_cast<uint8_t>(kind)];
    if (!name) name = py::str(std::string(EventKindName(kind)));
    return name;
  }

 private:
  std::array<py::object, 256> names_;
};

}  // namespace

py::str TextOf(std::string_view text) {
  // A byte that is not valid UTF-8 becomes its escape instead of raising: 0xCF comes out as the
  // four characters \xcf.
  PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace");
  if (!decoded) throw py::error_already_set();
  // The decoder returned a new reference, which is taken over here without counting it again.
  return py::reinterpret_steal<py::str>(decoded);
}

py::array ObjectColumn(size_t n) {
  using namespace pybind11::literals;
  return py::module_::import("numpy").attr("full")(n, py::none(), "dtype"_a = "object");
}

void PutObject(py::array& column, size_t i, py::object value) {
  // Writes straight into the array's memory with no bounds check: the column must hold objects and
  // i must be below its length.
  PyObject** slots = static_cast<PyObject**>(column.mutable_data());
  PyObject* old = slots[i];
  // The array takes over the value's reference. The new pointer is stored before the old one is
  // released, because releasing an object can run Python code, which must not find a dead pointer
  // in the slot.
  slots[i] = value.release().ptr();
  Py_XDECREF(old);
}

ColumnEvents ForColumns(std::vector<Event> events, const Review* review) {
  ColumnEvents columns{std::move(events), {}, {}};
  columns.Details.reserve(columns.Events.size());
  if (review) {
    columns.Judged.reserve(columns.Events.size());
    // The review is searched before the loop below rounds the kilometres, so that KeyOf sees each
    // event just as it was found.
    for (const Event& e : columns.Events) {
      const EventReview* entry = review->Find(KeyOf(e));
      columns.Judged.push_back(entry ? *entry : EventReview{});
    }
  }
  for (Event& e : columns.Events) {
    e.StartKm = KmAsWritten(e.StartKm);
    e.EndKm = KmAsWritten(e.EndKm);
    // Written after the rounding, so a detail is made from the same kilometres as the row.
    columns.Details.push_back(EventDetail(e));
  }
  return columns;
}

py::dict EventColumns(const std::vector<EventRows>& parts, bool withRecording, bool reviewed) {
  // The rows of all the parts are counted first, so that the arrays are allocated once and the raw
  // pointers below stay valid.
  size_t rows = 0;
  for (const EventRows& part : parts) rows += part.Events->Events.size();
  // An unwanted column gets length 0 and is left out of the dict at the end.
  py::array recording = ObjectColumn(withRecording ? rows : 0);
  py::array kind = ObjectColumn(rows), startTime = ObjectColumn(rows), endTime = ObjectColumn(rows);
  py::array detail = ObjectColumn(rows);
  py::array verdict = ObjectColumn(reviewed ? rows : 0), comment = ObjectColumn(reviewed ? rows : 0);
  py::array_t<int64_t> duration(rows);
  py::array_t<double> startKm(rows), endKm(rows), limit(rows);
  py::array_t<float> startM(rows), endM(rows), maxSpeed(rows);
  int64_t* durations = duration.mutable_data();
  double *startKms = startKm.mutable_data(), *endKms = endKm.mutable_data(), *limits = limit.mutable_data();
  float *startMs = startM.mutable_data(), *endMs = endM.mutable_data(), *maxSpeeds = maxSpeed.mutable_data();

  KindNames kinds;
  size_t i = 0;
  for (const EventRows& part : parts) {
    for (size_t j = 0; j < part.Events->Events.size(); ++j) {
      const Event& e = part.Events->Events[j];
      if (withRecording) PutObject(recording, i, part.Recording);
      PutObject(kind, i, kinds.Of(e.Kind));
      PutObject(startTime, i, TimeOf(e.StartMinutes, e.StartSeconds));
      PutObject(endTime, i, TimeOf(e.EndMinutes, e.EndSeconds));
      durations[i] = e.DurationSeconds;
      startKms[i] = e.StartKm;
      endKms[i] = e.EndKm;
      startMs[i] = e.StartMetres;
      endMs[i] = e.EndMetres;
      maxSpeeds[i] = e.MaxSpeed;
      // A float column cannot hold None, so NaN marks an event without a limit.
      limits[i] = e.Limit ? *e.Limit : std::numeric_limits<double>::quiet_NaN();
      const std::string& text = part.Events->Details[j];
      if (!text.empty()) PutObject(detail, i, TextOf(text));
      if (reviewed) {
        // In a reviewed batch, a recording without a review has an empty Judged list. Its rows
        // then keep None as the verdict and get an empty str as the comment.
        const EventReview* entry = j < part.Events->Judged.size() ? &part.Events->Judged[j] : nullptr;
        const Verdict v = entry ? entry->Verdict : Verdict::None;
        if (v != Verdict::None) PutObject(verdict, i, py::str(std::string(VerdictName(v))));
        PutObject(comment, i, TextOf(entry ? std::string_view(entry->Comment) : std::string_view()));
      }
      ++i;
    }
  }

  py::dict columns;
  if (withRecording) columns["recording"] = recording;
  columns["kind"] = kind;
  columns["start_time"] = startTime;
  columns["end_time"] = endTime;
  columns["duration_s"] = duration;
  columns["start_km"] = startKm;
  columns["end_km"] = endKm;
  columns["start_m"] = startM;
  columns["end_m"] = endM;
  columns["max_speed_kmh"] = maxSpeed;
  columns["limit_kmh"] = limit;
  columns["detail"] = detail;
  if (reviewed) {
    columns["verdict"] = verdict;
    columns["comment"] = comment;
  }
  return columns;
}

double KmAsWritten(double km) {
  // Infinity and NaN have no fixed decimal form to read back, so they pass through unchanged.
  if (!std::isfinite(km)) return km;
  const std::string text = UnsignedZeroFixedText(km, kKmDecimals);
  double value = km;
  // With three decimals 12.34567 is written "12.346" and read back as the double 12.346. If the
  // text could not be read, value would keep the km it was given.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string ColourKmKey(IndicationColour colour) {
  const std::string_view name = ColourName(colour);
  return (name.empty() ? std::string("no_colour") : std::string(name)) + "_km";
}

py::dict SummaryColumns(const std::vector<SummaryRow>& rows, bool reviewed) {
  const size_t n = rows.size();
  py::array recording = ObjectColumn(n), digest = ObjectColumn(n), firstTime = ObjectColumn(n),
            lastTime = ObjectColumn(n);
  py::array_t<int64_t> samples(n), running(n), stopped(n);
  py::array_t<double> length(n), average(n);
  py::array_t<float> highest(n);
  std::array<py::array_t<double>, kColourCount> colourKm;
  std::array<py::array_t<int64_t>, kEventKindCount> kindCounts;
  // Default-made arrays have no rows, so each is replaced by one of its own with n rows before the
  // loop writes to it.
  for (auto& column : colourKm) column = py::array_t<double>(n);
  for (auto& column : kindCounts) column = py::array_t<int64_t>(n);

  for (size_t i = 0; i < n; ++i) {
    const RunSummary& s = *rows[i].Summary;
    const RunStatistics& stats = s.Statistics;
    PutObject(recording, i, rows[i].Recording);
    PutObject(digest, i, py::str(Sha256::Hex(s.Digest)));
    // Without samples there is no first or last time, and both cells stay None.
    if (s.Samples > 0) {
      PutObject(firstTime, i, TimeOf(s.FirstMinutes, s.FirstSeconds));
      PutObject(lastTime, i, TimeOf(s.LastMinutes, s.LastSeconds));
    }
    samples.mutable_data()[i] = s.Samples;
    // Metres become kilometres before the rounding: 12345.6 m is 12.3456 km and is stored as
    // 12.346.
    length.mutable_data()[i] = KmAsWritten(s.LengthMetres / 1000.0);
    running.mutable_data()[i] = stats.RunningSeconds;
    stopped.mutable_data()[i] = stats.StoppedSeconds;
    average.mutable_data()[i] =
        stats.AverageMovingSpeed ? *stats.AverageMovingSpeed : std::numeric_limits<double>::quiet_NaN();
    highest.mutable_data()[i] = stats.HighestSpeed;
    for (int c = 0; c < kColourCount; ++c) colourKm[c].mutable_data()[i] = KmAsWritten(stats.MetresByColour[c] / 1000.0);
    for (int k = 0; k < kEventKindCount; ++k) kindCounts[k].mutable_data()[i] = s.EventCounts[k];
  }

  py::dict columns;
  columns["recording"] = recording;
  columns["sha256"] = digest;
  columns["first_time"] = firstTime;
  columns["last_time"] = lastTime;
  columns["samples"] = samples;
  columns["length_km"] = length;
  columns["running_s"] = running;
  columns["stopped_s"] = stopped;
  columns["average_moving_kmh"] = average;
  columns["highest_speed_kmh"] = highest;
  for (int c = 0; c < kColourCount; ++c) columns[py::str(ColourKmKey(static_cast<IndicationColour>(c)))] = colourKm[c];
  for (int k = 0; k < kEventKindCount; ++k) {
    columns[py::str(std::string(EventKindName(static_cast<EventKind>(k))) + "_events")] = kindCounts[k];
  }
  if (reviewed) {
    // Pairs each key with a pointer to its counter, so that one loop fills the four columns in
    // this order.
    const std::pair<const char*, int32_t VerdictCounts::*> counts[] = {{"confirmed", &VerdictCounts::Confirmed},
                                                                       {"dismissed", &VerdictCounts::Dismissed},
                                                                       {"unjudged", &VerdictCounts::Unjudged},
                                                                       {"stale", &VerdictCounts::Stale}};
    for (const auto& [key, count] : counts) {
      py::array_t<int64_t> column(n);
      for (size_t i = 0; i < n; ++i) column.mutable_data()[i] = rows[i].Verdicts.*count;
      columns[key] = column;
    }
  }
  return columns;
}

py::dict ErrorColumns(const std::vector<FailedRecording>& failures) {
  py::array recording = ObjectColumn(failures.size()), message = ObjectColumn(failures.size());
  py::array_t<int64_t> line(failures.size());
  int64_t* lines = line.mutable_data();
  for (size_t i = 0; i < failures.size(); ++i) {
    // Why is read without a check, so every entry must point to a Failure that outlives this call.
    PutObject(recording, i, failures[i].Recording);
    lines[i] = failures[i].Why->Line;
    PutObject(message, i, TextOf(failures[i].Why->Message));
  }
  py::dict columns;
  columns["recording"] = recording;
  columns["line"] = line;
  columns["message"] = message;
  return columns;
}

}  // namespace lenta::python
