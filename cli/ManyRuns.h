#pragma once
// What `events` and `summary` share: the command line of a table over many
// recordings, the recordings read on several threads, and the table written
// in the order of the files with a line on standard error for each that
// fails.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Events.h"
#include "cli/CalibrationOption.h"
#include "cli/Options.h"
#include "data/InputFile.h"
#include "export/EventTable.h"

namespace lenta::cli {

struct ManyRunsRequest {
  std::vector<std::string> Recordings;
  std::string Limits;  // empty without --limits
  FileKinds LimitsKinds = FileKinds::Any;
  std::string Calibration;  // empty without --calibration
  std::string Output = "-";
  EventFormat Format = EventFormat::Csv;
  KmCounting Km;
  EventThresholds Thresholds;
  int Jobs = 1;
  bool Help = false;
  std::string Review;  // empty without --review
  Options Given;       // the command line as read
};

// Reads the command line of `lenta-cli COMMAND RECORDING... [options]`
// with --limits, --start-km, --down, --format, --jobs, --output, --review
// and the thresholds; throws UsageError naming `command`.
ManyRunsRequest ParseManyRunsOptions(std::string_view command, const std::vector<std::string_view>& args);

// Appends the rows of one recording to `out`, reading it on up to
// `loadThreads` threads, its kilometres those of the calibration for it when
// one is given; throws Error (or bad_alloc) when the recording cannot be
// read or the calibration does not fit it. Called on several threads at
// once.
using RowsOfRecording = std::function<void(std::string& out, const std::string& path, const EventSettings& settings,
                                           int loadThreads, const CalibrationOption& calibration)>;

// The settings with the kilometres of the calibration for `run`, when one
// is given. Throws Error naming the calibration file's line.
EventSettings SettingsForRun(const EventSettings& settings, const CalibrationOption& calibration, const Run& run);

// Checks the output, reads the limits and calibration files, then writes `header` and the
// rows of each recording in the order given, reading `request.Jobs` of
// them at once; the jobs left over go to the loads, so that one recording
// alone is read on all of them. When no recording is read, nothing is
// written and a file the output names stays as it was. Returns the exit
// status.
// `limitsSha256`, when given, gets the SHA-256 of the limits file read
// before any recording is.
int WriteManyRuns(const ManyRunsRequest& request, std::string_view header, const RowsOfRecording& rowsOf,
                  std::string* limitsSha256 = nullptr);

}  // namespace lenta::cli
