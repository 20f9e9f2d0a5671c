/*
 * Carries out `measure`: two kilometres named on the command line are turned into places of the
 * run, and what lies between them is printed as lines of text. A bad command line leaves as a
 * UsageError before any file is read; later failures are reported and become the exit status. The
 * order matters after that: the calibration is resolved against the installed run, the reading is
 * applied to the settings, and the view and grid made from those settings place both kilometres.
 */
#include "cli/Measure.h"

#include <unistd.h>

#include <memory>
#include <optional>
#include <tuple>

#include "analysis/GoTo.h"
#include "analysis/Place.h"
#include "analysis/Readout.h"
#include "chart/RenderSettings.h"
#include "cli/CalibrationOption.h"
#include "cli/ReadingOptions.h"
#include "cli/ErrorReport.h"
#include "cli/LoadRecording.h"
#include "cli/Options.h"
#include "data/Error.h"
#include "data/Loader.h"
#include "data/TimeText.h"
#include "export/OutputFile.h"

namespace lenta::cli {

namespace {

// A kilometre option read in full, in metres.
Extended KmOption(const Options& options, std::string_view name) {
  const std::string* text = options.Value(name);
  if (!text) throw UsageError(std::string("measure needs ").append(name).append(" KM"));
  // The option table has no check for --from and --to, so a text that is no kilometre is first
  // refused here.
  const std::optional<Extended> metres = ReadKm(*text);
  if (!metres) throw UsageError(std::string(name) + " needs a kilometre such as 123.4, not '" + *text + "'");
  return *metres;
}

// The recorded distance between the two places, to the metre.
std::string RecordedDistanceText(const Measurement& m) {
  // From 2^62 metres up, or for a NaN, which fails the comparison too, kNoValue is shown and the
  // number never reaches Round.
  constexpr Extended kReach = 0x1p62L;
  return m.RecordedMetres < kReach ? KmText(Round(m.RecordedMetres)) : std::string(kNoValue);
}

// Where the run lies, as the go-to gives it beside a place the run does
// not reach: ", which goes from km A to km B, T1 – T2", empty for a run
// without samples.
std::string ReachText(const Run& run, const KmGrid& grid) {
  const std::optional<RunReach> reach = ReachOnGrid(run, grid);
  if (!reach) return {};
  const std::string from = reach->FromMetres ? "km " + KmText(*reach->FromMetres) : "a place before the grid";
  const std::string to = reach->ToMetres ? "km " + KmText(*reach->ToMetres)
                                         : "beyond the end of the grid (km " + grid.LastLineLabel() + ")";
  // The times run from index 1 to LastSample, so a reach that exists has to mean that both samples
  // do.
  return ", which goes from " + from + " to " + to + ", " + TimeText(run.Samples[1]) + " – " +
         TimeText(run.Samples[static_cast<size_t>(reach->LastSample)]);
}

}  // namespace

std::string MeasurementReport(const MeasurementText& text) {
  auto line = [](std::string_view caption, const std::string& value, std::string_view unit) {
    std::string result = std::string(caption) + value;
    // A missing value stands without its unit, and the time passes an empty one because its text
    // needs none.
    if (value != kNoValue && !unit.empty()) result.append(" ").append(unit);
    return result + "\n";
  };
  return line("distance:       ", text.Distance, "km") + line("time:           ", text.Time, "") +
         line("average speed:  ", text.Average, "km/h") + line("lowest speed:   ", text.Lowest, "km/h") +
         line("highest speed:  ", text.Highest, "km/h");
}

int MeasureCommand(const std::vector<std::string_view>& args) {
  const Options options = ParseCommandOptions("measure", args);
  if (options.Help) return PrintUsage("measure");
  if (options.Positionals.size() != 1) throw UsageError("measure needs exactly one recording");
  const Extended from = KmOption(options, "--from");
  const Extended to = KmOption(options, "--to");
  RenderSettings settings;
  settings.Scale = IntOption(options, "--scale", settings.Scale);
  Reading reading = ReadingOfOptions(options);
  const int jobs = JobsOption(options);

  const std::string& path = options.Positionals[0];
  // Read ahead of the recording, so that a bad calibration file costs no load.
  if (!ReadCalibrationOrReport(reading)) return 1;
  std::optional<Run> loaded = LoadOrReport(path, jobs);
  if (!loaded) return 1;
  std::string report;
  std::shared_ptr<const Run> run;
  try {
    // `loaded` is moved from here; the steps below use only the shared `run`.
    run = InstallRun(std::move(*loaded));
  } catch (const Error& e) {
    return ReportError(path, e);
  }
  if (!ResolveCalibrationOrReport(reading, *run)) return 1;
  ApplyReading(reading, settings);
  try {
    const View view = ViewState(settings);
    const KmGrid grid(view, view.Scale, GridViewOf(view, 0, !settings.CountDown));
    const std::optional<Extended> a = PlaceOfKm(*run, grid, from);
    const std::optional<Extended> b = PlaceOfKm(*run, grid, to);
    // --from is looked at first, so when neither place is found the message is about --from. Once
    // the loop ends both optionals hold a value, which the dereferences in MeasureBetween's
    // arguments rely on.
    for (const auto& [place, metres, name] : {std::tuple{a, from, "--from"}, std::tuple{b, to, "--to"}}) {
      if (place) continue;
      const std::string asked = "kilometre " + *options.Value(name) + " (" + name + ")";
      // A kilometre past the last grid line gets its own message, since naming the reach of the
      // run would not explain it.
      if (GridEndsBefore(*run, grid, metres)) {
        return ReportError(path, asked + " lies beyond the kilometre grid, which ends at km " + grid.LastLineLabel());
      }
      return ReportError(path, asked + " lies outside the run" + ReachText(*run, grid));
    }
    const Measurement measured = MeasureBetween(*run, view.Scale, *a, *b, view.TrueKm.get());
    report = MeasurementReport(MeasurementTexts(measured));
    // The true distance, and beside it the recorded one.
    if (view.TrueKm) report += "recorded:       " + RecordedDistanceText(measured) + " km\n";
  } catch (const Error& e) {
    return ReportError(path, e);
  }
  // Kept apart from the block above so that a failed write is reported under the name of standard
  // output and not under the recording's path.
  try {
    WriteAll(STDOUT_FILENO, report);
  } catch (const Error& e) {
    return ReportError(OutputName(kStandardOutputPath), e);
  }
  return 0;
}

}  // namespace lenta::cli
