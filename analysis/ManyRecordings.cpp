#include "analysis/ManyRecordings.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

namespace lenta {
namespace {

// What a job leaves for the taker: the rows of one recording, or the error
// that stopped its load.
struct FileOutcome {
  bool Done = false;
  std::string Rows;
  std::optional<Error> Failure;
};

// The recordings are taken by the jobs in the order given; the taker waits
// for each in that order.
class RecordingJobs {
 public:
  RecordingJobs(const std::vector<std::string>& recordings, const Reading& reading, const RowsOfRecording& rowsOf)
      : recordings_(recordings), reading_(reading), rowsOf_(rowsOf), outcomes_(recordings.size()) {}

  ~RecordingJobs() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }
  RecordingJobs(const RecordingJobs&) = delete;
  RecordingJobs& operator=(const RecordingJobs&) = delete;

  void Start(int jobs) {
    const size_t count = std::min(outcomes_.size(), static_cast<size_t>(std::max(jobs, 1)));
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
      FileOutcome outcome = Read(recordings_[i]);
      outcome.Done = true;
      {
        const std::lock_guard lock(mutex_);
        outcomes_[i] = std::move(outcome);
      }
      done_.notify_all();
    }
  }

  FileOutcome Read(const std::string& path) const {
    FileOutcome outcome;
    try {
      rowsOf_(outcome.Rows, path, reading_, loadThreads_);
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
  const Reading& reading_;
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

void ReadManyRecordings(const std::vector<std::string>& recordings, const Reading& reading, int jobs,
                        const RowsOfRecording& rowsOf, const TakeRows& rows, const TakeFailure& failed) {
  RecordingJobs running(recordings, reading, rowsOf);
  running.Start(jobs);
  for (size_t i = 0; i < recordings.size(); ++i) {
    const FileOutcome outcome = running.Take(i);
    if (outcome.Failure) {
      failed(i, *outcome.Failure);
    } else {
      rows(i, outcome.Rows);
    }
  }
}

}  // namespace lenta
