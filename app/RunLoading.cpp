#include "app/RunLoading.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "data/LoadProgress.h"
#include "data/Loader.h"
#include "data/Processors.h"

namespace lenta {

namespace {
constexpr int kProgressMilliseconds = 40;
}  // namespace

// What the load's thread and the window share. The thread announces the
// end to `Owner` under the mutex; the owner, going away, clears it under
// the same mutex, so that nothing is ever posted to a destroyed object.
struct RunLoading::Job {
  LoadProgress Progress;
  std::shared_ptr<const Run> Loaded;
  std::exception_ptr Failure;
  std::mutex Mutex;
  RunLoading* Owner = nullptr;
};

RunLoading::RunLoading(QObject* parent) : QObject(parent) {
  progressTimer_.setInterval(kProgressMilliseconds);
  connect(&progressTimer_, &QTimer::timeout, this, [this] { emit Progressed(BytesRead(), bytesExpected_); });
}

RunLoading::~RunLoading() {
  if (!job_) return;
  job_->Progress.Stop();
  {
    const std::lock_guard<std::mutex> lock(job_->Mutex);
    job_->Owner = nullptr;
  }
  thread_.detach();
}

bool RunLoading::Start(const QString& fileName, AfterLoad afterLoad) {
  if (Running()) return false;
  const QFileInfo info(fileName);
  fileName_ = fileName;
  bytesExpected_ = info.isFile() ? static_cast<uint64_t>(info.size()) : 0;
  ended_.reset();
  auto job = std::make_shared<Job>();
  job->Owner = this;
  // A stream opens only once a writer opens it: that too waits on the
  // load's thread.
  thread_ = std::thread([job, path = QFile::encodeName(fileName).toStdString(), afterLoad = std::move(afterLoad)] {
    try {
      std::shared_ptr<const Run> run = InstallRun(LoadRecordingFile(path, UsableProcessors(), &job->Progress));
      if (afterLoad) afterLoad(run);
      job->Loaded = std::move(run);
    } catch (...) {
      job->Failure = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(job->Mutex);
    if (RunLoading* owner = job->Owner) {
      QMetaObject::invokeMethod(owner, [owner, job] { owner->End(job); }, Qt::QueuedConnection);
    }
  });
  job_ = std::move(job);
  progressTimer_.start();
  emit Progressed(0, bytesExpected_);
  return true;
}

uint64_t RunLoading::BytesRead() const { return job_ ? job_->Progress.BytesRead() : 0; }

void RunLoading::End(const std::shared_ptr<Job>& job) {
  if (job != job_) return;
  // The thread has announced its end and has nothing left to do.
  thread_.join();
  progressTimer_.stop();
  emit Progressed(job->Progress.BytesRead(), bytesExpected_);
  ended_ = std::exchange(job_, nullptr);
  emit Finished();
}

std::shared_ptr<const Run> RunLoading::TakeRun() {
  const std::shared_ptr<Job> job = std::exchange(ended_, nullptr);
  if (!job) return nullptr;
  if (job->Failure) std::rethrow_exception(job->Failure);
  return job->Loaded;
}

}  // namespace lenta
