/*
 * Carries out the print command: the arguments become a request, the recording is laid out on
 * pages, and the pages are written as a PDF. PrintCommand goes through its steps in a fixed order
 * and returns at the first one that fails. The calibration can be resolved only once the run is
 * loaded, and the view, the layout and the compared run are all made from settings that need its
 * result. A command line that cannot be used leaves as UsageError, while other failures are
 * reported under the name of the file concerned.
 */
#include "cli/Print.h"

#include <memory>
#include <new>
#include <optional>

#include "chart/RenderSettings.h"
#include "cli/CalibrationOption.h"
#include "cli/ReadingOptions.h"
#include "cli/Compare.h"
#include "cli/ErrorReport.h"
#include "cli/LoadRecording.h"
#include "cli/Options.h"
#include "cli/OutputFormat.h"
#include "cli/Render.h"
#include "cli/Thresholds.h"
#include "data/Error.h"
#include "data/Loader.h"
#include "export/OutputFile.h"

namespace lenta::cli {
namespace {

// An absent option gives nothing rather than 0, so an open end of the range stays distinct from
// kilometre 0. Text that is not a number throws instead of counting as absent.
std::optional<double> KmOption(const Options& options, std::string_view name) {
  const std::string* text = options.Value(name);
  if (!text) return std::nullopt;
  const std::optional<double> km = RealNumberOf(*text);
  if (!km) throw UsageError(std::string(name) + " needs a number of kilometres, not '" + *text + "'");
  return km;
}

// The name of the recording in the page headers: its file name.
std::string_view FileNameOf(std::string_view path) {
  // "runs/a.rec" gives "a.rec", and a path without a slash is returned whole. The result points
  // into `path`, which has to outlive it.
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A range with an open end passes, and so do two equal ends. With --from 12 --to 10 the range is
// refused when kilometres count up, since 12 > 10, and accepted when they count down.
void CheckRangeOrder(const PrintRange& range, bool countUp) {
  if (!range.FromKm || !range.ToKm) return;
  const double from = *range.FromKm;
  const double to = *range.ToKm;
  if (countUp ? from > to : from < to) {
    throw UsageError(std::string("--from lies after --to while kilometres count ") + (countUp ? "up" : "down"));
  }
}

}  // namespace

// Options that are absent leave the values `tape` already holds, so the defaults of PdfTape stand.
void ReadPdfTape(std::string_view command, const Options& options, PdfTape& tape) {
  const std::string name(command);
  if (options.Positionals.size() != 1) throw UsageError(name + " needs exactly one recording");
  tape.Recording = options.Positionals[0];
  tape.Output = OutputOption(command, options);
  // An explicit --format pdf skips the check of the output's name, which may then have any
  // extension. Otherwise the call is made only for its UsageError: pdf is the one format, so its
  // result is not needed.
  if (const std::string* format = options.Value("--format")) {
    if (*format != "pdf") throw UsageError("--format needs pdf, not '" + *format + "'");
  } else {
    FormatOfOutputName(command, tape.Output, {"pdf"});
  }
  if (const std::string* mm = options.Value("--mm-per-km")) {
    const std::optional<int32_t> hundredths = ReadHundredthsPerKm(*mm);
    // The scale is kept as a whole number of hundredths of a millimetre, so 12.5 mm becomes 1250.
    // Both limits themselves are accepted.
    if (!hundredths || *hundredths < kMinHundredthsPerKm || *hundredths > kMaxHundredthsPerKm) {
      throw UsageError("--mm-per-km needs millimetres from " + MmPerKmText(kMinHundredthsPerKm) + " to " +
                       MmPerKmText(kMaxHundredthsPerKm) + " with at most two decimals, not '" + *mm + "'");
    }
    tape.HundredthsPerKm = *hundredths;
  }
  if (const std::string* paper = options.Value("--paper")) {
    const std::optional<PaperSize> named = PaperOfName(*paper);
    if (!named) throw UsageError("--paper needs A4, A3 or LETTER, not '" + *paper + "'");
    tape.Paper = *named;
  }
}

PrintRequest ParsePrintOptions(const std::vector<std::string_view>& args) {
  Options options = ParseCommandOptions("print", args);
  PrintRequest request;
  // Help returns before ReadPdfTape, which would refuse a command line without a recording.
  if (options.Help) {
    request.Help = true;
    return request;
  }
  ReadPdfTape("print", options, request);
  request.Jobs = JobsOption(options);
  TakeOptions(request.Reading, options);
  request.Portrait = options.Has("--portrait");
  request.RealTape = options.Has("--real-tape");
  request.Compare = CompareOption(options);
  request.Range.FromKm = KmOption(options, "--from");
  request.Range.ToKm = KmOption(options, "--to");
  // A calibration tells its own direction once it is read.
  if (!request.Reading.HasCalibration()) CheckRangeOrder(request.Range, request.Reading.CountUp);
  return request;
}

int PrintCommand(const std::vector<std::string_view>& args) {
  const PrintRequest request = ParsePrintOptions(args);
  if (request.Help) return PrintUsage("print");
  const std::string& path = request.Recording;
  const std::string shown = OutputName(request.Output);

  // The output is checked before the recording is read, so that a refused
  // one costs no load.
  std::optional<OutputFile> file;
  try {
    RefuseToReplace(request.Output, ChartInputs(request.Reading.CalibrationFile, request.Compare));
    file.emplace(request.Output, path);
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  // The request is const, and reading and resolving the calibration write into the reading, so
  // they work on this copy.
  Reading reading = request.Reading;
  if (!ReadCalibrationOrReport(reading)) return 1;
  std::optional<Run> loaded = LoadOrReport(path, request.Jobs);
  if (!loaded) return 1;

  const PrintSheet sheet = SheetOf(request.Paper, request.Portrait);
  RenderSettings settings;
  settings.Scale = PrintScale(request.HundredthsPerKm, sheet);
  settings.StartKm = reading.StartKm;
  settings.CountDown = !reading.CountUp;
  std::shared_ptr<const Run> run;
  try {
    // The loaded run is moved from here; later steps use `run`.
    run = InstallRun(std::move(*loaded));
  } catch (const Error& e) {
    return ReportError(path, e);
  } catch (const std::bad_alloc&) {
    return ReportError(path, "Out of memory");
  }
  if (!ResolveCalibrationOrReport(reading, *run)) return 1;
  settings.TrueKm = reading.TrueKm;
  // This is the range check that ParsePrintOptions put off when a calibration was named. Its
  // direction decides now, not --down: with a calibration that counts down, --from 12 --to 10
  // passes. The UsageError is not caught here and goes to the caller.
  if (settings.TrueKm) CheckRangeOrder(request.Range, settings.TrueKm->CountsUp());
  std::optional<Run> aligned;
  if (request.Compare) {
    // The settings must hold the start, direction and calibration by now, because the other run is
    // aligned to them.
    aligned = LoadAlignedToView(*request.Compare, settings, path, request.Jobs);
    if (!aligned) return 1;
  }
  std::optional<View> view;
  PrintLayout layout;
  try {
    view.emplace(ViewState(settings));
    layout = LayoutPrint(*run, *view, sheet, request.HundredthsPerKm, request.Range, reading.CountUp);
  } catch (const Error& e) {
    return ReportError(path, e);
  } catch (const std::bad_alloc&) {
    return ReportError(path, "Out of memory");
  }
  // The layout gives the page count before any page is drawn. Exactly kMaxPrintPages pages are
  // still allowed.
  if (layout.PageCount > kMaxPrintPages) {
    return ReportError(path, "the print would take " + std::to_string(layout.PageCount) + " pages, more than " +
                                 std::to_string(kMaxPrintPages) + "; narrow it with --from and --to or choose " +
                                 "fewer --mm-per-km");
  }
  try {
    // A null pointer means that no second run is laid over the pages.
    WritePrintPdf(*run, *view, layout, request.RealTape, FileNameOf(path), *file, aligned ? &*aligned : nullptr,
                  request.Jobs);
  } catch (const Error& e) {
    // Only writing fails with an input/output error; the rest is the chart's.
    return ReportError(e.Kind() == ErrorKind::InOut ? shown : path, e);
  } catch (const std::bad_alloc&) {
    return ReportError(path, "Out of memory");
  }
  return 0;
}

}  // namespace lenta::cli
