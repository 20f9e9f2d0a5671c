#pragma once
// `lenta-cli compare` and the comparison run that render and print lay over
// their chart.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Events.h"
#include "analysis/Reading.h"
#include "chart/RenderSettings.h"
#include "cli/Options.h"
#include "data/Run.h"
#include "export/EventTable.h"
#include "export/OutputFile.h"

namespace lenta::cli {

// A second recording and how it is read: its start kilometre, direction
// and calibration (--other-calibration).
struct OtherRun {
  std::string Recording;
  lenta::Reading Reading;
};

// How one side of a comparison is read: --start-km, --down and
// --calibration (--other-start-km, --other-down and --other-calibration
// with `prefix` "--other-", the start falling back on --start-km), checked.
// Throws UsageError.
Reading ReadingOfSide(const Options& options, std::string_view prefix = "--");
// Its counting of the kilometres, without the calibration.
KmCounting KmCountingOption(const Options& options, std::string_view prefix = "--");

// The files a chart command reads besides its recording, which its output
// may not replace: its calibration, and the run of --compare with its own.
std::vector<ReadFile> ChartInputs(const std::string& calibration, const std::optional<OtherRun>& compare);

// The run of --compare, counted by --other-start-km (the main run's start
// kilometre when absent) and --other-down; none without --compare. Throws
// UsageError.
std::optional<OtherRun> CompareOption(const Options& options);

// The other run loaded and put on the main run's distances
// (AlignToMain); none, with the failure reported, when it cannot be.
std::optional<Run> LoadAlignedOrReport(const OtherRun& other, const KmCounting& mainKm, int jobs);

// The same against the kilometres of a view's grid: its start kilometre
// and direction. A start kilometre the grid refuses is reported against
// `mainRecording`.
std::optional<Run> LoadAlignedToView(const OtherRun& other, const RenderSettings& view,
                                     const std::string& mainRecording, int jobs);

struct CompareRequest {
  std::string Main;
  lenta::Reading MainReading;
  OtherRun Other;
  double StepKm = 1;
  std::string Output = "-";
  EventFormat Format = EventFormat::Csv;
  int Jobs = 1;
  bool Help = false;
};

// Reads the command line of `lenta-cli compare`; throws UsageError.
CompareRequest ParseCompareOptions(const std::vector<std::string_view>& args);

// `lenta-cli compare MAIN OTHER [options]`; returns the exit status.
int CompareCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
