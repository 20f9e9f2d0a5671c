#include "cli/Events.h"

#include "cli/Options.h"
#include "data/Loader.h"

namespace lenta::cli {

EventsRequest ParseEventsOptions(const std::vector<std::string_view>& args) {
  return ParseManyRunsOptions("events", args);
}

int EventsCommand(const std::vector<std::string_view>& args) {
  const EventsRequest request = ParseEventsOptions(args);
  if (request.Help) return PrintUsage("events");
  return WriteManyRuns(request, EventTableHeader(request.Format),
                       [format = request.Format](std::string& out, const std::string& path,
                                                 const EventSettings& settings, int loadThreads,
                                                 const CalibrationOption& calibration) {
                         const Run run = LoadRecordingFile(path, loadThreads);
                         AppendEventRows(out, format, path,
                                         FindEvents(run.Samples, SettingsForRun(settings, calibration, run)));
                       });
}

}  // namespace lenta::cli
