#pragma once
// The calibration of a run as a file: a CSV of places of the run and their
// true kilometres. The header names the kind of place, one for the whole
// file: sample,km (a sample number, as `lenta-cli export` numbers them),
// time,km (a time of day HH:MM:SS: the first sample at or after it from the
// run's start, the clock wrapping at midnight) or distance_m,km (a recorded
// distance in metres). As for the limits file, a UTF-8 byte order mark, ';'
// between the fields and a decimal comma are accepted, told by the ';' of
// the header; the table is written back the same way.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/Arith.h"
#include "data/InputFile.h"
#include "data/Run.h"
#include "grid/Calibration.h"

namespace lenta {

enum class PlaceKind : uint8_t { Sample, Time, Distance };

// One row: a place of the run and its true kilometre.
struct CalibrationEntry {
  PlaceKind Kind = PlaceKind::Distance;
  int64_t Sample = 0;        // PlaceKind::Sample
  int32_t SecondsOfDay = 0;  // PlaceKind::Time
  Extended Metres = 0;       // PlaceKind::Distance: the recorded distance
  Extended Km = 0;
  int64_t Line = 0;  // of its file, 0 for a point set otherwise
};

struct CalibrationTable {
  PlaceKind Kind = PlaceKind::Distance;
  bool Spreadsheet = false;  // ';' and decimal commas
  std::vector<CalibrationEntry> Entries;
  // The number its sample places give the first stored sample: 1 as
  // `lenta-cli export` numbers them, 0 for a table over 0-based arrays.
  int64_t FirstSample = 1;
};

// The rows of a calibration file. A missing or wrong header, a row without
// two fields, a place or a kilometre that is none throws Error naming the
// line (Error::Line()); so do the faults ResolvePlaces finds without a run.
CalibrationTable ParseCalibration(std::string_view text);
// The same for a file; an open or read error throws Error without a line.
CalibrationTable ReadCalibrationFile(const std::string& path, FileKinds kinds = FileKinds::Any);

// The file's text of the table: its header and a row for each entry, with
// the shortest numbers that read back the same.
std::string CalibrationText(const CalibrationTable& table);

// The recorded distance of each entry's place in `run`. The table's own
// faults come first, before the run is searched: two rows at one place, and
// for distances the Calibration's checks, throw its Error. A place outside
// the run (no such sample, no sample at or after the time, a distance beyond
// the run's) then throws Error naming the entry's line, the run (as
// `runName` names its recording, when given) and what the run reaches.
// Times are looked up in one pass over the run.
std::vector<CalibrationPoint> ResolvePlaces(const CalibrationTable& table, const Run& run,
                                            std::string_view runName = {});

// The true kilometre of `run` through the table's places, counting up or
// down as `countUp` says where there is one point. Throws Error as
// ResolvePlaces and the Calibration do.
std::shared_ptr<const Calibration> CalibrationOf(const CalibrationTable& table, const Run& run, bool countUp,
                                                 std::string_view runName = {});

// The same for a run among many, none without a table: a failure throws
// Error without a line whose message names `tableName` and the line, as
// "NAME:LINE: MESSAGE".
std::shared_ptr<const Calibration> CalibrationForRun(const CalibrationTable* table, const std::string& tableName,
                                                     const Run& run, bool countUp);

// The table with every place as its recorded distance in `run`, so that a
// point set at a place of the chart can join it.
CalibrationTable AsDistances(const CalibrationTable& table, const Run& run);

}  // namespace lenta
