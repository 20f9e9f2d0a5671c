#include "cli/Events.h"

#include <new>
#include <optional>

#include "cli/ErrorReport.h"
#include "cli/Options.h"
#include "cli/ReviewOption.h"
#include "data/DigestedLoad.h"
#include "data/Error.h"
#include "data/Loader.h"
#include "export/ReviewFile.h"

namespace lenta::cli {

EventsRequest ParseEventsOptions(const std::vector<std::string_view>& args) {
  return ParseManyRunsOptions("events", args);
}

std::optional<Review> LoadReviewOrReport(ManyRunsRequest& request) {
  try {
    Review review = LoadReviewFile(request.Review);
    TakeReviewSettings(review, request);
    return review;
  } catch (const Error& e) {
    ReportError(request.Review, e);
  } catch (const std::bad_alloc&) {
    ReportError(request.Review, "Out of memory");
  }
  return std::nullopt;
}

int EventsCommand(const std::vector<std::string_view>& args) {
  EventsRequest request = ParseEventsOptions(args);
  if (request.Help) return PrintUsage("events");
  const EventFormat format = request.Format;
  if (request.Review.empty()) {
    return WriteManyRuns(request, EventTableHeader(format),
                         [format](std::string& out, const std::string& path, const EventSettings& settings,
                                  int loadThreads, const CalibrationOption& calibration) {
                           const Run run = LoadRecordingFile(path, loadThreads);
                           AppendEventRows(out, format, path,
                                           FindEvents(run.Samples, SettingsForRun(settings, calibration, run), loadThreads));
                         });
  }
  const std::optional<Review> review = LoadReviewOrReport(request);
  if (!review) return 1;
  return WriteManyRuns(request, ReviewedEventTableHeader(format),
                       [format, &review](std::string& out, const std::string& path, const EventSettings& settings,
                                         int /*loadThreads*/, const CalibrationOption& calibration) {
                         const DigestedRun digested = LoadDigestedRecordingFile(path);
                         CheckReviewIsOf(*review, RecordingNameOf(path), Sha256::Hex(digested.Digest));
                         const EventSettings forRun = SettingsForRun(settings, calibration, digested.Run);
                         AppendReviewedEventRows(out, format, path, FindEvents(digested.Run.Samples, forRun),
                                                 *review);
                       });
}

}  // namespace lenta::cli
