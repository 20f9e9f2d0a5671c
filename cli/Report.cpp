/*
 * Makes the PDF report of one recording: its tape, its events and its review, if any.
 * ReportCommand works in stages, each reporting its failure against the file concerned and ending
 * the command. Review and calibration are read first, then the output is checked, then the limits
 * are read and last the recording is decoded. Once the calibration is resolved against that run,
 * the reading drives both the search for events and the chart.
 */
#include "cli/Report.h"

#include <sys/stat.h>

#include <memory>
#include <new>
#include <optional>

#include "analysis/Limits.h"
#include "chart/RenderSettings.h"
#include "chart/View.h"
#include "cli/CalibrationOption.h"
#include "cli/ErrorReport.h"
#include "cli/LoadRecording.h"
#include "cli/OutputFormat.h"
#include "cli/ReadingOptions.h"
#include "cli/ReviewOption.h"
#include "cli/Thresholds.h"
#include "data/DigestedLoad.h"
#include "data/Error.h"
#include "export/OutputFile.h"
#include "export/ReviewFile.h"
#include "print/Report.h"

namespace lenta::cli {
namespace {

// Follows symbolic links, so a dangling one counts as absent, as does a path that cannot be
// examined; a directory counts as present.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

ReportRequest ParseReportOptions(const std::vector<std::string_view>& args) {
  Options options = ParseCommandOptions("report", args);
  ReportRequest request;
  if (options.Help) {
    request.Help = true;
    return request;
  }
  ReadPdfTape("report", options, request);
  // A review named by the option is kept whether or not it exists; the one beside the recording is
  // taken only when found.
  if (const std::string* review = options.Value("--review")) {
    request.Review = *review;
  } else if (const std::string beside = ReviewPathOf(request.Recording); Exists(beside)) {
    request.Review = beside;
    request.ReviewKinds = FileKinds::RegularOnly;
  }
  request.Jobs = JobsOption(options);
  request.RealTape = options.Has("--real-tape");
  request.Reading = ReadingOfOptions(options);
  // Moved last, as the lines above still read the options; ReportCommand later sets them against
  // the review's settings.
  request.Given = std::move(options);
  return request;
}

int ReportCommand(const std::vector<std::string_view>& args) {
  const ReportRequest request = ParseReportOptions(args);
  if (request.Help) return PrintUsage("report");
  const std::string& path = request.Recording;
  const std::string shown = OutputName(request.Output);
  const Options& given = request.Given;

  Reading reading = request.Reading;
  ReportContent content;
  content.RealTape = request.RealTape;
  if (!request.Review.empty()) {
    try {
      content.Review = LoadReviewFile(request.Review, request.ReviewKinds);
      reading = ReadingOfReview(content.Review, given);
    } catch (const Error& e) {
      return ReportError(request.Review, e);
    } catch (const std::bad_alloc&) {
      return ReportError(request.Review, "Out of memory");
    }
    // Either side can turn the real tape on; the command line cannot turn off what the review asks
    // for.
    content.RealTape = content.RealTape || content.Review.View.RealTape;
  }

  if (!ReadCalibrationOrReport(reading)) return 1;

  // The output is checked before the recording is read, so that a refused
  // one costs no load; it may replace none of the files read.
  std::optional<OutputFile> file;
  try {
    std::vector<ReadFile> read{{path, "the recording"}};
    if (!reading.LimitsFile.empty()) read.push_back({reading.LimitsFile, "the limits file"});
    if (!request.Review.empty()) read.push_back({request.Review, "the review"});
    if (!reading.CalibrationFile.empty()) read.push_back({reading.CalibrationFile, std::string(kCalibrationFileName)});
    // Comes before the output file is made and names every input in use, even the limits file,
    // which is read only further down.
    RefuseToReplace(request.Output, read);
    file.emplace(request.Output, path);
  } catch (const Error& e) {
    return ReportError(shown, e);
  }

  if (!ReadLimitsOrReport(reading)) return 1;

  content.RecordingName = std::string(RecordingNameOf(path));
  content.LimitsFile = reading.LimitsFile;
  content.LimitsSha256 = reading.LimitsSha256;
  const PrintSheet sheet = SheetOf(request.Paper, false);
  std::shared_ptr<const Run> run;
  std::optional<View> view;
  PrintLayout layout;
  try {
    DigestedRun digested = LoadDigestedRecordingFile(path);
    content.Sha256Hex = Sha256::Hex(digested.Digest);
    if (!request.Review.empty()) {
      CheckReviewIsOf(content.Review, content.RecordingName, content.Sha256Hex);
      // Remarks that do not fit the run are reported against the review; an Error from the check
      // above goes to the outer handler, which names the recording.
      try {
        CheckRemarksWithinRun(content.Review, digested.Run.Samples);
      } catch (const Error& e) {
        return ReportError(request.Review, e);
      }
    }
    // The calibration of the command line takes the place of the review's.
    if (reading.CalibrationPlaces) {
      try {
        reading.ResolveCalibration(digested.Run);
      } catch (const Error& e) {
        return ReportError(reading.CalibrationFile, e);
      }
      content.Review.Calibration = reading.TrueKm->Points();
    } else {
      reading.ResolveCalibration(digested.Run);
    }
    // Taken only after the calibration is resolved, so that events and chart share the same true
    // kilometres.
    content.Settings = reading.Events();
    content.Events = FindEvents(digested.Run.Samples, content.Settings);
    RenderSettings settings;
    settings.Scale = PrintScale(request.HundredthsPerKm, sheet);
    settings.StartKm = reading.StartKm;
    settings.CountDown = !reading.CountUp;
    // Moves the run out, so every use of digested.Run must stand above this line.
    run = InstallRun(std::move(digested.Run));
    view.emplace(ViewState(settings));
    SetTrueKm(*view, content.Settings.Km.TrueKm);
    layout = LayoutReportTape(*run, *view, sheet, request.HundredthsPerKm, reading.CountUp);
  } catch (const Error& e) {
    return ReportError(path, e);
  } catch (const std::bad_alloc&) {
    return ReportError(path, "Out of memory");
  }
  if (layout.PageCount > kMaxPrintPages) {
    return ReportError(path, "the tape would take " + std::to_string(layout.PageCount) + " pages, more than " +
                                 std::to_string(kMaxPrintPages) + "; choose fewer --mm-per-km");
  }
  try {
    WriteReportPdf(*run, *view, layout, content, *file, request.Jobs);
  } catch (const Error& e) {
    // An input or output failure here concerns the output, since the recording is already in
    // memory; any other Error is reported against the recording.
    return ReportError(e.Kind() == ErrorKind::InOut ? shown : path, e);
  } catch (const std::bad_alloc&) {
    return ReportError(path, "Out of memory");
  }
  return 0;
}

}  // namespace lenta::cli
