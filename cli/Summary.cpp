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
                         [format](std::string& out, const std::string& path, const EventSettings& settings,
                                  int loadThreads, const CalibrationOption& calibration) {
                           const auto forRun = [&](const Run& run) {
                             return SettingsForRun(settings, calibration, run);
                           };
                           AppendSummaryRow(out, format, path, SummarizeRecordingFileWith(path, forRun, loadThreads));
                         });
  }
  const std::optional<Review> review = LoadReviewOrReport(request);
  if (!review) return 1;
  // Filled as the limits file is read, before any recording is.
  std::string limitsSha256;
  return WriteManyRuns(request, ReviewedSummaryTableHeader(format),
                       [format, &review, &request, &limitsSha256](
                           std::string& out, const std::string& path, const EventSettings& settings,
                           int /*loadThreads*/, const CalibrationOption& calibration) {
                         const DigestedRun digested = LoadDigestedRecordingFile(path);
                         CheckReviewIsOf(*review, RecordingNameOf(path), Sha256::Hex(digested.Digest));
                         const EventSettings forRun = SettingsForRun(settings, calibration, digested.Run);
                         const std::vector<TSample>& samples = digested.Run.Samples;
                         const std::vector<Event> events = FindEvents(samples, forRun);
                         RunSummary summary = SummaryOf(samples, events, forRun.Km.TrueKm.get());
                         summary.Digest = digested.Digest;
                         AppendReviewedSummaryRow(out, format, path, summary, CountVerdicts(*review, events),
                                                  {request.Limits, limitsSha256});
                       },
                       &limitsSha256);
}

}  // namespace lenta::cli
