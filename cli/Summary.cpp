/*
 * Writes a table with a row of figures for each recording, with or without a review. Both ways
 * give WriteManyRuns a header and a callback that appends one row to `out`. The reading is shared
 * by the runs, so each callback resolves it for its own run before forming the event settings.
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
                         [format](std::string& out, const std::string& path, const Reading& reading,
                                  int loadThreads) {
                           // The settings depend on the decoded run, so they are passed as a
                           // function of it rather than as a value.
                           const auto forRun = [&](const Run& run) { return reading.ResolvedAmongMany(run).Events(); };
                           AppendSummaryRow(out, format, path, SummarizeRecordingFileWith(path, forRun, loadThreads));
                         });
  }
  // Loaded once, ahead of the recordings; the callback below holds it by reference, so it must
  // outlive WriteManyRuns.
  const std::optional<Review> review = LoadReviewOrReport(request);
  if (!review) return 1;
  return WriteManyRuns(request, ReviewedSummaryTableHeader(format),
                       [format, &review](std::string& out, const std::string& path, const Reading& reading,
                                         int /*loadThreads*/) {
                         const DigestedRun digested = LoadDigestedRecordingFile(path);
                         CheckReviewIsOf(*review, RecordingNameOf(path), Sha256::Hex(digested.Digest));
                         const Reading forRun = reading.ResolvedAmongMany(digested.Run);
                         const std::vector<TSample>& samples = digested.Run.Samples;
                         // The figures and the verdict counts both come from this one list, so a
                         // row cannot mix two sets of events.
                         const std::vector<Event> events = FindEvents(samples, forRun.Events());
                         RunSummary summary = SummaryOf(samples, events, forRun.TrueKm.get());
                         // SummaryOf sees only samples and events, so the file's digest is added
                         // here.
                         summary.Digest = digested.Digest;
                         AppendReviewedSummaryRow(out, format, path, summary, CountVerdicts(*review, events),
                                                  {reading.LimitsFile, reading.LimitsSha256});
                       });
}

}  // namespace lenta::cli
