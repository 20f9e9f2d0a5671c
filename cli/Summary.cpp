#include "cli/Summary.h"

#include "analysis/RunSummary.h"
#include "cli/ManyRuns.h"
#include "cli/Options.h"
#include "export/SummaryTable.h"

namespace lenta::cli {

int SummaryCommand(const std::vector<std::string_view>& args) {
  const ManyRunsRequest request = ParseManyRunsOptions("summary", args);
  if (request.Help) return PrintUsage("summary");
  return WriteManyRuns(request, SummaryTableHeader(request.Format),
                       // The digest is taken in the one reading of the load on
                       // one thread, so the threads left over are not used.
                       [format = request.Format](std::string& out, const std::string& path,
                                                 const EventSettings& settings, int /*loadThreads*/,
                                                 const CalibrationOption& calibration) {
                         const auto forRun = [&](const Run& run) { return SettingsForRun(settings, calibration, run); };
                         AppendSummaryRow(out, format, path, SummarizeRecordingFileWith(path, forRun));
                       });
}

}  // namespace lenta::cli
