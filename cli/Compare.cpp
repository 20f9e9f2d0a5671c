/*
 * Builds the reading of each side of a comparison from the command line, then either lays the
 * other run on the main run's distances for a chart or writes a table comparing the two. Both
 * paths read the calibration files first, load the recordings next and resolve each calibration
 * against its own run last. Failures met while loading or writing are reported where they occur
 * and come back as an empty optional or status 1, while bad options are thrown as UsageError.
 */
#include "cli/Compare.h"

#include <new>

#include "analysis/Compare.h"
#include "cli/CalibrationOption.h"
#include "cli/ErrorReport.h"
#include "cli/LoadRecording.h"
#include "cli/OutputFormat.h"
#include "cli/ReadingOptions.h"
#include "data/Error.h"
#include "data/NumberReading.h"
#include "export/CompareTable.h"
#include "export/OutputFile.h"

namespace lenta::cli {

namespace {

std::string StartOption(const Options& options, const std::string& name, const std::string& fallback) {
  const std::string* start = options.Value(name);
  return start ? *start : fallback;
}

// The file of --other-calibration, empty without it.
std::string OtherCalibrationOption(const Options& options) {
  const std::string* path = options.Value("--other-calibration");
  return path ? *path : std::string();
}

// A main run on its true kilometres and the other on its start kilometre
// may be laid a long way apart: said on standard error, naming the other.
void WarnOfUncalibratedOther(const KmCounting& mainKm, const std::string& other, bool otherCalibrated) {
  if (!mainKm.TrueKm || otherCalibrated) return;
  ReportWarning(other,
                "compared without a calibration against a main run with one: its kilometres count from its "
                "start kilometre (--other-start-km) and may lie apart from the true ones; --other-calibration "
                "gives it its own");
}

}  // namespace

// Option names are made by putting the prefix before "start-km", "down" and "calibration", so one
// body serves both sides. Only the start kilometre falls back on the main side: with --start-km
// 12.5 --down and no --other- options, the other run also starts at 12.5 but counts up and has no
// calibration.
Reading ReadingOfSide(const Options& options, std::string_view prefix) {
  const std::string startName = std::string(prefix) + "start-km";
  const std::string fallback = prefix == "--" ? std::string(kDefaultStartKm) : StartKmOption(options);
  // The other run's start falls back on --start-km, which a refusal then names.
  const std::string given = prefix == "--" || options.Has(startName) ? startName : "--start-km";
  const std::string down = std::string(prefix) + "down";
  Reading reading;
  // Each setting carries the option it came from, so that a later refusal can name what the user
  // typed.
  reading.SetStartKm(StartOption(options, startName, fallback), {Origin::Kind::Option, given, 0});
  reading.SetCountUp(!options.Has(down), {Origin::Kind::Option, down, 0});
  CheckReading(reading);
  const std::string calibration = prefix == "--" ? CalibrationPathOption(options) : OtherCalibrationOption(options);
  // Only the file's name is stored here; LoadAlignedOrReport and CompareCommand read the file and
  // resolve it later, since resolving needs the loaded run.
  if (!calibration.empty()) {
    reading.SetCalibrationFile(calibration, {Origin::Kind::Option, std::string(prefix) + "calibration", 0});
  }
  return reading;
}

KmCounting KmCountingOption(const Options& options, std::string_view prefix) {
  return ReadingOfSide(options, prefix).Km();
}

std::vector<ReadFile> ChartInputs(const std::string& calibration, const std::optional<OtherRun>& compare) {
  std::vector<ReadFile> read;
  if (!calibration.empty()) read.push_back({calibration, std::string(kCalibrationFileName)});
  if (compare) {
    read.push_back({compare->Recording, "the recording"});
    // From here to the end of the block the name means the other run's file and hides the
    // parameter.
    const std::string& calibration = compare->Reading.CalibrationFile;
    if (!calibration.empty()) read.push_back({calibration, std::string(kCalibrationFileName)});
  }
  return read;
}

std::optional<OtherRun> CompareOption(const Options& options) {
  const std::string* other = options.Value("--compare");
  if (!other) {
    // Without --compare these options would have no effect, so giving one is an error rather than
    // being silently ignored.
    for (std::string_view name : {"--other-start-km", "--other-down", "--other-calibration"}) {
      if (options.Has(name)) throw UsageError(std::string(name) + " needs --compare OTHER");
    }
    return std::nullopt;
  }
  if (other->empty()) throw UsageError("--compare needs a recording");
  return OtherRun{*other, ReadingOfSide(options, "--other-")};
}

// The steps run from cheap to costly, so a calibration file that cannot be read is reported before
// the recording is loaded. Resolving comes after the load because it needs the samples, and the
// alignment comes last because it uses the resolved kilometres of both sides.
std::optional<Run> LoadAlignedOrReport(const OtherRun& other, const KmCounting& mainKm, int jobs) {
  // Reading and resolving the calibration change the reading, so they work on a copy and the
  // caller's OtherRun stays as it was.
  Reading reading = other.Reading;
  if (!ReadCalibrationOrReport(reading)) return std::nullopt;
  std::optional<Run> loaded = LoadOrReport(other.Recording, jobs);
  if (!loaded) return std::nullopt;
  if (!ResolveCalibrationOrReport(reading, *loaded, other.Recording)) return std::nullopt;
  WarnOfUncalibratedOther(mainKm, other.Recording, reading.HasCalibration());
  try {
    return AlignToMain(*loaded, reading.Km(), mainKm);
  } catch (const Error& e) {
    ReportError(other.Recording, e);
  } catch (const std::bad_alloc&) {
    ReportError(other.Recording, "Out of memory");
  }
  return std::nullopt;
}

std::optional<Run> LoadAlignedToView(const OtherRun& other, const RenderSettings& view,
                                     const std::string& mainRecording, int jobs) {
  KmCounting mainKm;
  try {
    // The view stores whether it counts down, while the counting takes whether it counts up, hence
    // the negation. The calibration is already resolved in the view and is only handed on; it also
    // decides whether an uncalibrated other run is warned about.
    mainKm = KmCountingOf(view.StartKm, !view.CountDown);
    mainKm.TrueKm = view.TrueKm;
  } catch (const Error& e) {
    ReportError(mainRecording, e);
    return std::nullopt;
  }
  return LoadAlignedOrReport(other, mainKm, jobs);
}

CompareRequest ParseCompareOptions(const std::vector<std::string_view>& args) {
  const Options options = ParseCommandOptions("compare", args);
  CompareRequest request;
  // Help returns before the recordings are counted, so that asking for it without any is not
  // refused; the other fields keep their defaults.
  if (options.Help) {
    request.Help = true;
    return request;
  }
  if (options.Positionals.size() != 2) throw UsageError("compare needs two recordings, MAIN and OTHER");
  request.Main = options.Positionals[0];
  request.Other = {options.Positionals[1], ReadingOfSide(options, "--other-")};
  request.MainReading = ReadingOfSide(options);
  if (const std::string* step = options.Value("--step")) {
    const bool number = IsRealNumber(*step);
    // Text that is not a number becomes 0, so the one test below refuses it together with zero and
    // negative steps. Writing the test as !(x > 0) refuses NaN too, which x <= 0 would let
    // through.
    request.StepKm = number ? static_cast<double>(LenientReal(*step)) : 0;
    if (!(request.StepKm > 0)) throw UsageError("--step needs a positive number of kilometres, not '" + *step + "'");
  }
  if (options.Has("--output")) request.Output = OutputOption("compare", options);
  // The format depends on the output name, so Output has to be settled first; without --output it
  // is still the default "-".
  request.Format = TableFormatOption("compare", options, request.Output);
  request.Jobs = JobsOption(options);
  return request;
}

int CompareCommand(const std::vector<std::string_view>& args) {
  const CompareRequest request = ParseCompareOptions(args);
  if (request.Help) return PrintUsage("compare");
  const std::string shown = OutputName(request.Output);
  // Declared outside the try because the file opened here is written only at the end, after both
  // runs are loaded.
  std::optional<OutputFile> file;
  try {
    std::vector<ReadFile> read{{request.Main, "the recording"}, {request.Other.Recording, "the recording"}};
    for (const std::string* calibration :
         {&request.MainReading.CalibrationFile, &request.Other.Reading.CalibrationFile}) {
      if (!calibration->empty()) read.push_back({*calibration, std::string(kCalibrationFileName)});
    }
    // The check must come before the output is opened, since an output naming one of the inputs
    // could otherwise destroy it. Both steps come before the loads, so a refused output costs no
    // waiting.
    RefuseToReplace(request.Output, read);
    file.emplace(request.Output);
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  Reading mainReading = request.MainReading;
  Reading otherReading = request.Other.Reading;
  // The || stops at the first failure, so a command that fails here reports one error, the main
  // side's if both files are bad.
  if (!ReadCalibrationOrReport(mainReading) || !ReadCalibrationOrReport(otherReading)) return 1;
  const std::optional<Run> main = LoadOrReport(request.Main, request.Jobs);
  if (!main) return 1;
  const std::optional<Run> other = LoadOrReport(request.Other.Recording, request.Jobs);
  if (!other) return 1;
  if (!ResolveCalibrationOrReport(mainReading, *main, request.Main)) return 1;
  if (!ResolveCalibrationOrReport(otherReading, *other, request.Other.Recording)) return 1;
  const KmCounting mainKm = mainReading.Km();
  const KmCounting otherKm = otherReading.Km();
  WarnOfUncalibratedOther(mainKm, request.Other.Recording, otherReading.HasCalibration());
  std::string table(CompareTableHeader(request.Format));
  try {
    // The whole table is built in memory before the first byte is written, so a comparison that
    // fails reaches the return below with nothing written to the output.
    AppendCompareRows(table, request.Format, CompareRuns(*main, *other, {mainKm, otherKm, request.StepKm}));
  } catch (const Error& e) {
    return ReportError(request.Other.Recording, e);
  } catch (const std::bad_alloc&) {
    return ReportError(request.Other.Recording, "Out of memory");
  }
  try {
    file->Write(table);
    // Commit comes after the complete write; each failing return above leaves the file
    // uncommitted.
    file->Commit();
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  return 0;
}

}  // namespace lenta::cli
