/*
 * Writes the events of many recordings as one table, either as found or joined with a review. The
 * shared options and the loop over the recordings belong to WriteManyRuns, and the callbacks here
 * turn one path into rows. With a review, its settings must be merged into the request before that
 * loop starts, because the callbacks get their reading from it.
 */
#include "cli/Events.h"

#include <new>
#include <optional>

#include "cli/ErrorReport.h"
#include "cli/Options.h"
#include "cli/ReadingOptions.h"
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
    // The reading is assigned only when both calls have succeeded, so a failure leaves the request
    // as the command line gave it.
    request.Reading = ReadingOfReview(review, request.Given);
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
                         [format](std::string& out, const std::string& path, const Reading& reading,
                                  int loadThreads) {
                           const Run run = LoadRecordingFile(path, loadThreads);
                           // The reading is shared by all recordings and const, so what depends on
                           // this run goes into a copy of its own.
                           const Reading forRun = reading.ResolvedAmongMany(run);
                           AppendEventRows(out, format, path, FindEvents(run.Samples, forRun.Events(), loadThreads));
                         });
  }
  const std::optional<Review> review = LoadReviewOrReport(request);
  if (!review) return 1;
  return WriteManyRuns(request, ReviewedEventTableHeader(format),
                       [format, &review](std::string& out, const std::string& path, const Reading& reading,
                                         int /*loadThreads*/) {
                         const DigestedRun digested = LoadDigestedRecordingFile(path);
                         // The check stands before any row is appended, so that the review's
                         // entries are matched only after the recording's name and digest have
                         // been compared with it. The digest comes from the same load as the
                         // samples.
                         CheckReviewIsOf(*review, RecordingNameOf(path), Sha256::Hex(digested.Digest));
                         const Reading forRun = reading.ResolvedAmongMany(digested.Run);
                         AppendReviewedEventRows(out, format, path, FindEvents(digested.Run.Samples, forRun.Events()),
                                                 *review);
                       });
}

}  // namespace lenta::cli
