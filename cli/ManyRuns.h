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
#include "analysis/ManyRecordings.h"
#include "analysis/Reading.h"
#include "cli/CalibrationOption.h"
#include "cli/Options.h"
#include "data/InputFile.h"
#include "export/EventTable.h"

namespace lenta::cli {

struct ManyRunsRequest {
  std::vector<std::string> Recordings;
  std::string Output = "-";
  EventFormat Format = EventFormat::Csv;
  // How each run is read: the command line's, then with the review's
  // settings where it gives none.
  lenta::Reading Reading;
  int Jobs = 1;
  bool Help = false;
  std::string Review;  // empty without --review
  Options Given;       // the command line as read
};

// Reads the command line of `lenta-cli COMMAND RECORDING... [options]`
// with --limits, --start-km, --down, --format, --jobs, --output, --review
// and the thresholds; throws UsageError naming `command`.
ManyRunsRequest ParseManyRunsOptions(std::string_view command, const std::vector<std::string_view>& args);

// Checks the output, reads the limits and calibration files into the
// request's reading, then writes `header` and the rows of each recording
// (ReadManyRecordings, `request.Jobs` at once) in the order given, a line
// on standard error for each that fails. When no recording is read,
// nothing is written and a file the output names stays as it was. Returns
// the exit status. The rows take the reading with the limits read (and
// their SHA-256); Reading::ResolvedAmongMany gives its calibration for a run.
int WriteManyRuns(ManyRunsRequest& request, std::string_view header, const RowsOfRecording& rowsOf);

}  // namespace lenta::cli
