#include "cli/ManyRuns.h"

#include <optional>

#include "analysis/Limits.h"
#include "cli/ErrorReport.h"
#include "cli/LoadRecording.h"
#include "cli/Options.h"
#include "cli/ReadingOptions.h"
#include "cli/OutputFormat.h"
#include "cli/Thresholds.h"
#include "data/Error.h"
#include "export/OutputFile.h"

namespace lenta::cli {

ManyRunsRequest ParseManyRunsOptions(std::string_view command, const std::vector<std::string_view>& args) {
  Options options = ParseCommandOptions(command, args);
  ManyRunsRequest request;
  if (options.Help) {
    request.Help = true;
    return request;
  }
  if (options.Positionals.empty()) throw UsageError(std::string(command) + " needs at least one recording");
  request.Recordings = options.Positionals;
  if (options.Has("--output")) request.Output = OutputOption(command, options);
  request.Format = TableFormatOption(command, options, request.Output);
  request.Jobs = JobsOption(options);
  request.Reading = ReadingOfOptions(options);
  if (const std::string* review = options.Value("--review")) {
    if (request.Recordings.size() != 1) throw UsageError("--review belongs to exactly one recording");
    request.Review = *review;
  }
  request.Given = std::move(options);
  return request;
}

int WriteManyRuns(ManyRunsRequest& request, std::string_view header, const RowsOfRecording& rowsOf) {
  lenta::Reading& reading = request.Reading;
  const std::string shown = OutputName(request.Output);

  // The output is checked before anything is read, so that a refused one
  // costs no load; it may replace none of the files read.
  std::vector<ReadFile> read;
  for (const std::string& path : request.Recordings) read.push_back({path, "the recording"});
  if (!reading.LimitsFile.empty()) read.push_back({reading.LimitsFile, "the limits file"});
  if (!request.Review.empty()) read.push_back({request.Review, "the review"});
  if (!reading.CalibrationFile.empty()) read.push_back({reading.CalibrationFile, std::string(kCalibrationFileName)});
  std::optional<OutputFile> file;
  try {
    RefuseToReplace(request.Output, read);
    file.emplace(request.Output);
  } catch (const Error& e) {
    return ReportError(shown, e);
  }

  if (!ReadLimitsOrReport(reading) || !ReadCalibrationOrReport(reading)) return 1;

  // The header goes out with the first recording read: when none is, the
  // output is not committed, and a file that was there stays as it was.
  int status = 0;
  bool anyRead = false;
  try {
    ReadManyRecordings(
        request.Recordings, reading, request.Jobs, rowsOf,
        [&](size_t, const std::string& rows) {
          if (!anyRead) file->Write(header);
          anyRead = true;
          file->Write(rows);
        },
        [&](size_t i, const Error& failure) { status = ReportError(request.Recordings[i], failure); });
    if (anyRead) file->Commit();
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  return status;
}

}  // namespace lenta::cli
