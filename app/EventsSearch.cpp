/*
 * Runs FindEvents on a worker thread for one request at a time and delivers the outcome on the
 * owner's event thread. Start launches a job or parks the request; the worker fills the job and
 * queues End, which joins the thread, then launches the parked request or emits Found for
 * TakeEvents to collect.
 */
#include "app/EventsSearch.h"

#include <mutex>
#include <utility>

namespace lenta {

// What the search's thread and its owner share: the thread announces the
// end to `Owner` under the mutex, and the owner, going away, clears it
// under the same mutex.
struct EventsSearch::Job {
  std::vector<Event> Events;
  std::exception_ptr Failure;
  std::mutex Mutex;
  EventsSearch* Owner = nullptr;
};

EventsSearch::EventsSearch(QObject* parent) : QObject(parent) {}

EventsSearch::~EventsSearch() {
  if (!job_) return;
  {
    // Either the worker has already queued its call, which Qt discards along with the destroyed
    // receiver, or it will find Owner null and queue nothing.
    const std::lock_guard<std::mutex> lock(job_->Mutex);
    job_->Owner = nullptr;
  }
  // Destroying a thread that is still joinable would terminate the program.
  thread_.detach();
}

std::vector<Event> EventsSearch::Find(const Request& request) {
  if (request.Source == nullptr) return {};
  EventSettings settings;
  settings.Thresholds = request.Thresholds;
  settings.Km = request.Km;
  settings.Limits = request.Limits ? &*request.Limits : nullptr;
  return FindEvents(request.Source->Samples, settings);
}

void EventsSearch::Start(Request request) {
  if (job_) {
    next_ = std::move(request);
    wanted_ = false;
    return;
  }
  Launch(std::move(request));
}

void EventsSearch::Cancel() {
  next_.reset();
  wanted_ = false;
}

void EventsSearch::Launch(Request request) {
  auto job = std::make_shared<Job>();
  job->Owner = this;
  thread_ = std::thread([job, request = std::move(request)] {
    try {
      job->Events = Find(request);
    } catch (...) {
      job->Failure = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(job->Mutex);
    if (EventsSearch* owner = job->Owner) {
      // Queued, so that End runs on the owner's thread, where job_ and next_ are used without a
      // lock.
      QMetaObject::invokeMethod(owner, [owner, job] { owner->End(job); }, Qt::QueuedConnection);
    }
  });
  job_ = std::move(job);
  wanted_ = true;
}

void EventsSearch::End(const std::shared_ptr<Job>& job) {
  if (job != job_) return;
  thread_.join();
  job_.reset();
  if (next_) {
    Request request = std::move(*next_);
    next_.reset();
    Launch(std::move(request));
    return;
  }
  if (!wanted_) return;
  wanted_ = false;
  found_ = std::move(job->Events);
  failure_ = job->Failure;
  emit Found();
}

std::vector<Event> EventsSearch::TakeEvents() {
  // The failure is cleared before it is thrown, so it is reported once.
  if (const std::exception_ptr failure = std::exchange(failure_, nullptr)) std::rethrow_exception(failure);
  return std::exchange(found_, {});
}

}  // namespace lenta
