#pragma once
// `lenta-cli compare` and the comparison run that render and print lay over
// their chart.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Events.h"
#include "chart/RenderSettings.h"
#include "cli/Options.h"
#include "data/Run.h"
#include "export/EventTable.h"
#include "export/OutputFile.h"

namespace lenta::cli {

// A second recording and how it counts its kilometres.
struct OtherRun {
  std::string Recording;
  KmCounting Km;
  std::string Calibration;  // --other-calibration, empty without it
};

// The counting of --start-km and --down (of --other-start-km and
// --other-down with `prefix` "--other-"). Throws UsageError.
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
  OtherRun Other;
  KmCounting MainKm;
  std::string MainCalibration;  // --calibration, empty without it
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
