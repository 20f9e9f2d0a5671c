/*
 * Writes a table with one row for each recording, by giving WriteManyRuns a header and a callback
 * that appends a row. Without a review the row comes straight from SummarizeRecordingFile. With
 * one, the callback loads the recording itself, because it needs the digest to check the review
 * and the events to count the verdicts.
 */
#include "cli/Summary.h"

#include <optional>

#include "analysis/RunSummary.h"
#include "cli/Events.h"
#include "cli/ManyRuns.h"
#include "cli/Options.h"
#include "cli/ReviewOption.h"
#include "data/DigestedLoad.h"
#include "export/ReviewFile.h"
#include "export/SummaryTable.h"

namespace lenta::cli {

int SummaryCommand(const std::vector<std::string_view>& args) {
  ManyRunsRequest request = ParseManyRunsOptions("summary", args);
  if (request.Help) return PrintUsage("summary");
  const EventFormat format = request.Format;
  if (request.Review.empty()) {
    return WriteManyRuns(request, SummaryTableHeader(format),
                         // The digest is taken in the one reading of the load on
                         // one thread, so the threads left over are not used.
                         [format](std::string& out, const std::string& path, const EventSettings& settings,
                                  int /*loadThreads*/) {
                           AppendSummaryRow(out, format, path, SummarizeRecordingFile(path, settings));
                         });
  }
  const std::optional<Review> review = LoadReviewOrReport(request);
  if (!review) return 1;
  // The callback refers to `review` in this frame, so it must not be kept after WriteManyRuns
  // returns.
  return WriteManyRuns(request, ReviewedSummaryTableHeader(format),
                       [format, &review](std::string& out, const std::string& path, const EventSettings& settings,
                                         int /*loadThreads*/) {
                         const DigestedRun digested = LoadDigestedRecordingFile(path);
                         // Stands before AppendReviewedSummaryRow, so a recording the check
                         // refuses adds nothing to `out`.
                         CheckReviewIsOf(*review, RecordingNameOf(path), Sha256::Hex(digested.Digest));
                         const std::vector<TSample>& samples = digested.Run.Samples;
                         const std::vector<Event> events = FindEvents(samples, settings);
                         RunSummary summary = SummaryOf(samples, events);
                         // SummaryOf sees only samples and events, so the digest is filled in by
                         // hand.
                         summary.Digest = digested.Digest;
                         AppendReviewedSummaryRow(out, format, path, summary, CountVerdicts(*review, events));
                       });
}

}  // namespace lenta::cli
