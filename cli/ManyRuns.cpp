#include "cli/ManyRuns.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "analysis/Limits.h"
#include "cli/ErrorReport.h"
#include "cli/LoadRecording.h"
#include "cli/Options.h"
#include "cli/OutputFormat.h"
#include "cli/Thresholds.h"
#include "data/Error.h"
#include "export/OutputFile.h"

namespace lenta::cli {
namespace {

// What a job leaves for the writer: the rows of one recording, or the error
// that stopped its load.
struct FileOutcome {
  bool Done = false;
  std::string Rows;
  std::optional<Error> Failure;
};

// The recordings are taken by the jobs in the order given; the writer waits
// for each in that order, so that the output does not depend on the number
// of jobs or on which job finishes first.
class RecordingJobs {
 public:
  RecordingJobs(const std::vector<std::string>& recordings, const EventSettings& settings,
                const CalibrationOption& calibration, const RowsOfRecording& rowsOf)
      : recordings_(recordings),
        settings_(settings),
        calibration_(calibration),
        rowsOf_(rowsOf),
        outcomes_(recordings.size()) {}

  ~RecordingJobs() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }
  RecordingJobs(const RecordingJobs&) = delete;
  RecordingJobs& operator=(const RecordingJobs&) = delete;

  // Reads up to `jobs` recordings at once; the jobs left over go to the
  // loads, so that one recording alone is read on all of them.
  void Start(int jobs) {
    const size_t count = std::min(outcomes_.size(), static_cast<size_t>(jobs));
    if (count == 0) return;
    loadThreads_ = std::max(1, jobs / static_cast<int>(count));
    for (size_t j = 0; j < count; ++j) threads_.emplace_back([this] { Work(); });
  }

  // Waits for recording i and takes what its job left.
  FileOutcome Take(size_t i) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return outcomes_[i].Done; });
    return std::move(outcomes_[i]);
  }

 private:
  void Work() {
    for (size_t i = next_++; i < outcomes_.size() && !stop_; i = next_++) {
      FileOutcome outcome = Run(recordings_[i]);
      outcome.Done = true;
      {
        const std::lock_guard lock(mutex_);
        outcomes_[i] = std::move(outcome);
      }
      done_.notify_all();
    }
  }

  // The run is freed before the next one is read: a job holds one run at
  // a time, and its rows as text.
  FileOutcome Run(const std::string& path) const {
    FileOutcome outcome;
    try {
      rowsOf_(outcome.Rows, path, settings_, loadThreads_, calibration_);
    } catch (const Error& e) {
      outcome.Rows = std::string();
      outcome.Failure = e;
    } catch (const std::bad_alloc&) {
      outcome.Rows = std::string();
      outcome.Failure = Error(ErrorKind::Limit, "Out of memory");
    }
    return outcome;
  }

  const std::vector<std::string>& recordings_;
  const EventSettings& settings_;
  const CalibrationOption& calibration_;
  const RowsOfRecording& rowsOf_;
  std::vector<FileOutcome> outcomes_;
  std::vector<std::thread> threads_;
  int loadThreads_ = 1;
  std::atomic<size_t> next_ = 0;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::condition_variable done_;
};

}  // namespace

ManyRunsRequest ParseManyRunsOptions(std::string_view command, const std::vector<std::string_view>& args) {
  Options options = ParseOptions(args, {{"--output", "-o", true},
                                        {"--limits", "", true},
                                        {"--start-km", "", true},
                                        {"--down", "", false},
                                        {"--format", "", true},
                                        {"--jobs", "-j", true},
                                        {"--stop-speed", "", true},
                                        {"--stop-min", "", true},
                                        {"--aux-fall", "", true},
                                        {"--margin", "", true},
                                        {"--overspeed-min", "", true},
                                        {"--gap-min", "", true},
                                        {"--review", "", true}, kCalibrationSpec});
  ManyRunsRequest request;
  if (options.Help) {
    request.Help = true;
    return request;
  }
  if (options.Positionals.empty()) throw UsageError(std::string(command) + " needs at least one recording");
  request.Recordings = options.Positionals;
  if (const std::string* output = options.Value("--output")) {
    if (output->empty()) throw UsageError("--output needs a file name");
    request.Output = *output;
  }
  if (const std::string* limits = options.Value("--limits")) {
    if (limits->empty()) throw UsageError("--limits needs a file name");
    request.Limits = *limits;
  }
  request.Format = TableFormatOption(command, options, request.Output);
  const std::string start = StartKmOption(options);
  try {
    request.Km = KmCountingOf(start, !options.Has("--down"));
  } catch (const Error& e) {
    throw UsageError("--start-km " + start + ": " + e.Message());
  }
  request.Jobs = JobsOption(options);
  request.Calibration = CalibrationPathOption(options);
  ReadThresholds(options, request.Thresholds);
  if (const std::string* review = options.Value("--review")) {
    if (review->empty()) throw UsageError("--review needs a file name");
    if (request.Recordings.size() != 1) throw UsageError("--review belongs to exactly one recording");
    request.Review = *review;
  }
  request.Given = std::move(options);
  return request;
}

EventSettings SettingsForRun(const EventSettings& settings, const CalibrationOption& calibration, const Run& run) {
  EventSettings forRun = settings;
  if (calibration.Given()) forRun.Km.TrueKm = calibration.Resolve(run, settings.Km.CountUp);
  return forRun;
}

int WriteManyRuns(const ManyRunsRequest& request, std::string_view header, const RowsOfRecording& rowsOf,
                  std::string* limitsSha256) {
  const std::string shown = OutputName(request.Output);

  // The output is checked before anything is read, so that a refused one
  // costs no load; it may replace none of the files read.
  std::vector<ReadFile> read;
  for (const std::string& path : request.Recordings) read.push_back({path, "the recording"});
  if (!request.Limits.empty()) read.push_back({request.Limits, "the limits file"});
  if (!request.Review.empty()) read.push_back({request.Review, "the review"});
  if (!request.Calibration.empty()) read.push_back({request.Calibration, std::string(kCalibrationFileName)});
  std::optional<OutputFile> file;
  try {
    RefuseToReplace(request.Output, read);
    file.emplace(request.Output);
  } catch (const Error& e) {
    return ReportError(shown, e);
  }

  std::optional<SpeedLimits> limits;
  if (!ReadLimitsOrReport(request.Limits, limits, request.LimitsKinds, limitsSha256)) return 1;
  CalibrationOption calibration(request.Calibration);
  if (!calibration.ReadOrReport()) return 1;
  const EventSettings settings{request.Thresholds, request.Km, limits ? &*limits : nullptr};

  // The header goes out with the first recording read: when none is, the
  // output is not committed, and a file that was there stays as it was.
  int status = 0;
  bool anyRead = false;
  try {
    RecordingJobs jobs(request.Recordings, settings, calibration, rowsOf);
    jobs.Start(request.Jobs);
    for (size_t i = 0; i < request.Recordings.size(); ++i) {
      const FileOutcome outcome = jobs.Take(i);
      if (outcome.Failure) {
        status = ReportError(request.Recordings[i], *outcome.Failure);
        continue;
      }
      if (!anyRead) file->Write(header);
      anyRead = true;
      file->Write(outcome.Rows);
    }
    if (anyRead) file->Commit();
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  return status;
}

}  // namespace lenta::cli
