#include "app/BackgroundWork.h"

#include <mutex>
#include <utility>

namespace lenta {

// What the work's thread and its owner share: the thread announces the end
// to `Owner` under the mutex, and the owner, going away, clears it under
// the same mutex.
struct BackgroundWork::Job {
  std::mutex Mutex;
  BackgroundWork* Owner = nullptr;
};

BackgroundWork::BackgroundWork(QObject* parent) : QObject(parent) {}

BackgroundWork::~BackgroundWork() {
  if (!job_) return;
  {
    const std::lock_guard<std::mutex> lock(job_->Mutex);
    job_->Owner = nullptr;
  }
  thread_.detach();
}

void BackgroundWork::Start(Work work) {
  if (job_) {
    next_ = std::move(work);
    wanted_ = false;
    return;
  }
  Launch(std::move(work));
}

void BackgroundWork::Cancel() {
  next_.reset();
  wanted_ = false;
}

void BackgroundWork::Launch(Work work) {
  auto job = std::make_shared<Job>();
  job->Owner = this;
  thread_ = std::thread([job, work = std::move(work)] {
    work();
    const std::lock_guard<std::mutex> lock(job->Mutex);
    if (BackgroundWork* owner = job->Owner) {
      QMetaObject::invokeMethod(owner, [owner, job] { owner->End(job); }, Qt::QueuedConnection);
    }
  });
  job_ = std::move(job);
  wanted_ = true;
}

void BackgroundWork::End(const std::shared_ptr<Job>& job) {
  if (job != job_) return;
  thread_.join();
  job_.reset();
  if (next_) {
    Work work = std::move(*next_);
    next_.reset();
    Launch(std::move(work));
    return;
  }
  if (!wanted_) return;
  wanted_ = false;
  emit Done();
}

}  // namespace lenta
