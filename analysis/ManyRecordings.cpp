#include "analysis/ManyRecordings.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

namespace lenta {
namespace {

// What a job leaves for the taker: whether its work is done, and the error
// that stopped it.
struct FileOutcome {
  bool Done = false;
  std::optional<Error> Failure;
};

// The recordings are taken by the jobs in the order given; the taker waits
// for each in that order.
class RecordingJobs {
 public:
  RecordingJobs(std::size_t count, const WorkOnRecording& work) : work_(work), outcomes_(count) {}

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
    for (size_t j = 0; j < count; ++j) {
      // A thread the system refuses leaves its share to the others.
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        if (threads_.empty()) throw;
        break;
      }
    }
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
      FileOutcome outcome = Run(i);
      outcome.Done = true;
      {
        const std::lock_guard lock(mutex_);
        outcomes_[i] = std::move(outcome);
      }
      done_.notify_all();
    }
  }

  FileOutcome Run(size_t i) const {
    FileOutcome outcome;
    try {
      work_(i, loadThreads_);
    } catch (const Error& e) {
      outcome.Failure = e;
    } catch (const std::bad_alloc&) {
      outcome.Failure = Error(ErrorKind::Limit, "Out of memory");
    }
    return outcome;
  }

  const WorkOnRecording& work_;
  std::vector<FileOutcome> outcomes_;
  std::vector<std::thread> threads_;
  int loadThreads_ = 1;
  std::atomic<size_t> next_ = 0;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::condition_variable done_;
};

}  // namespace

void RunManyRecordings(std::size_t count, int jobs, const WorkOnRecording& work, const TakeOutcome& take) {
  RecordingJobs running(count, work);
  running.Start(jobs);
  for (size_t i = 0; i < count; ++i) {
    const FileOutcome outcome = running.Take(i);
    take(i, outcome.Failure ? &*outcome.Failure : nullptr);
  }
}

void ReadManyRecordings(const std::vector<std::string>& recordings, const Reading& reading, int jobs,
                        const RowsOfRecording& rowsOf, const TakeRows& rows, const TakeFailure& failed) {
  // A recording's rows are held from its job's end until they are taken.
  std::vector<std::string> made(recordings.size());
  RunManyRecordings(
      recordings.size(), jobs,
      [&](std::size_t i, int loadThreads) {
        try {
          rowsOf(made[i], recordings[i], reading, loadThreads);
        } catch (...) {
          made[i] = std::string();
          throw;
        }
      },
      [&](std::size_t i, const Error* failure) {
        const std::string text = std::move(made[i]);
        made[i] = std::string();
        if (failure) {
          failed(i, *failure);
        } else {
          rows(i, text);
        }
      });
}

}  // namespace lenta
