/*
 * Loads recordings from a path or from memory and makes their events, summaries and charts. The
 * functions here keep no state between calls; a batch calls them on several threads, each with its
 * own recording. Running out of memory during a load becomes an Error, so that it is reported for
 * that one recording. A calibration is resolved after the load because it needs the run, and a
 * review is checked against the digest before events are sought.
 */
#include "python/src/CoreRun.h"

#include <new>
#include <string>
#include <utility>

#include "chart/RenderSettings.h"
#include "chart/WholeView.h"
#include "data/SampleLimit.h"
#include "data/Error.h"
#include "data/DigestedLoad.h"
#include "data/Loader.h"
#include "data/Sha256.h"
#include "export/ReviewFile.h"

namespace lenta::python {

SharedRun LoadRecording(const Recording& recording, int threads) {
  try {
    return InstallRun(recording.Bytes ? LoadRecordingBytes(*recording.Bytes, MaxSamples(), threads)
                                      : LoadRecordingFile(recording.Path, threads));
  } catch (const std::bad_alloc&) {
    throw Error(ErrorKind::Limit, "Out of memory");
  }
}

namespace {

EventSettings ForRun(const EventSettings& settings, const BatchCalibration& calibration, const Run& run) {
  // Works on a copy, because a batch's threads share the settings passed in while each run needs
  // its own resolved calibration.
  EventSettings forRun = settings;
  forRun.Km.TrueKm = CalibrationForRun(calibration.Table.get(), calibration.Name, run, settings.Km.CountUp);
  return forRun;
}

}  // namespace

RunSummary SummarizeRecording(const Recording& recording, const EventSettings& settings,
                              const BatchCalibration& calibration) {
  try {
    if (calibration.Table) {
      // Passed as a callback, since the calibration can be resolved only once the summarizer has
      // loaded the run.
      const auto settingsOf = [&](const Run& run) { return ForRun(settings, calibration, run); };
      return recording.Bytes ? SummarizeRecordingBytesWith(*recording.Bytes, settingsOf)
                             : SummarizeRecordingFileWith(recording.Path, settingsOf);
    }
    return recording.Bytes ? SummarizeRecordingBytes(*recording.Bytes, settings)
                           : SummarizeRecordingFile(recording.Path, settings);
  } catch (const std::bad_alloc&) {
    throw Error(ErrorKind::Limit, "Out of memory");
  }
}

std::span<const TSample> StoredSamples(const Run& run) {
  // Skips element 0, which is not a stored sample. Samples must hold at least that element; with
  // nothing more the span is empty.
  return std::span<const TSample>(run.Samples).subspan(1);
}

std::vector<Event> EventsOf(const Run& run, const EventSettings& settings) {
  return FindEvents(run.Samples, settings);
}

std::vector<Event> EventsOfRecording(const Recording& recording, const EventSettings& settings,
                                     const BatchCalibration& calibration) {
  try {
    // Not installed: the block summary serves the chart alone.
    const Run run = recording.Bytes ? LoadRecordingBytes(*recording.Bytes) : LoadRecordingFile(recording.Path);
    if (calibration.Table) return FindEvents(run.Samples, ForRun(settings, calibration, run));
    return FindEvents(run.Samples, settings);
  } catch (const std::bad_alloc&) {
    throw Error(ErrorKind::Limit, "Out of memory");
  }
}

namespace {

// The file name of a recording, as a review names it.
std::string_view FileNameOf(std::string_view path) {
  // "runs/a.txt" gives "a.txt", while a name without a slash, or an empty one, is returned whole.
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

ReviewedRecording ReviewRecording(const Recording& recording, const EventSettings& settings,
                                  const BatchCalibration& calibration, const Review& review) {
  try {
    const DigestedRun digested =
        recording.Bytes ? LoadDigestedRecordingBytes(*recording.Bytes) : LoadDigestedRecordingFile(recording.Path);
    // Done first, so that a review of another recording stops the work before its verdicts can
    // meet these events.
    CheckReviewIsOf(review, FileNameOf(recording.Path), Sha256::Hex(digested.Digest));
    const EventSettings forRun = calibration.Table ? ForRun(settings, calibration, digested.Run) : settings;
    ReviewedRecording out;
    out.Events = FindEvents(digested.Run.Samples, forRun);
    out.Summary = SummaryOf(digested.Run.Samples, out.Events, forRun.Km.TrueKm.get());
    // SummaryOf is given samples and events but no file bytes, so the digest is filled in here.
    out.Summary.Digest = digested.Digest;
    return out;
  } catch (const std::bad_alloc&) {
    throw Error(ErrorKind::Limit, "Out of memory");
  }
}

void CheckReviewOfRun(const Review& review, const std::string& path, const std::optional<std::string>& sha256Hex) {
  try {
    // Without a digest given, the file at the path is loaded again to compute one.
    CheckReviewIsOf(review, FileNameOf(path),
                    sha256Hex ? *sha256Hex : Sha256::Hex(LoadDigestedRecordingFile(path).Digest));
  } catch (const std::bad_alloc&) {
    throw Error(ErrorKind::Limit, "Out of memory");
  }
}

std::optional<std::string> ViewRequestProblem(const ViewRequest& request) {
  const RenderSettings& settings = request.Settings;
  if (settings.Width < 1 || settings.Height < 1) return "size needs a positive width and height";
  if (request.Whole && settings.Offset != 0) return "whole sets the offset itself";
  // The final width is not known yet, so the height is tested against the widest whole view. The
  // product is taken in 64 bits, as it may not fit in 32.
  if (request.Whole && int64_t{kMaxWholeWidth} * settings.Height > kMaxPixels) {
    return "whole draws at most " + std::to_string(kMaxPixels / kMaxWholeWidth) + " pixels high";
  }
  if (!request.Whole &&
      (settings.Width > kMaxWholeWidth || int64_t{settings.Width} * settings.Height > kMaxPixels)) {
    return "size is larger than the " + std::to_string(kMaxPixels) + " pixels a render may have";
  }
  return std::nullopt;
}

Bitmap RenderView(const Run& run, const ViewRequest& request) {
  // A copy, because fitting the whole run changes the width and offset while the request is const.
  RenderSettings settings = request.Settings;
  // The view is set up before the whole run is measured, so that its
  // errors come in the window's order.
  const View view = ViewState(settings);
  if (request.Whole) FitWholeRun(run.Samples, settings, "scale");
  return DrawView(run, view, settings);
}

}  // namespace lenta::python
