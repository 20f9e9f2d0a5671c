#pragma once
// The events of a run found on a thread of their own, so that the search
// through a long run never holds up the window. One search runs at a time;
// asked again meanwhile, the latest request follows it and the results of
// the one before are dropped. A search still running when its owner goes
// ends on its own thread, and nothing waits for it.
#include <QObject>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "analysis/Events.h"
#include "analysis/Limits.h"
#include "data/Run.h"

namespace lenta {

class EventsSearch final : public QObject {
  Q_OBJECT

 public:
  // What to search: the run (shared while it is searched), its kilometres,
  // and the limits, copied.
  struct Request {
    std::shared_ptr<const Run> Source;
    KmCounting Km;
    std::optional<SpeedLimits> Limits;
    EventThresholds Thresholds;
  };

  explicit EventsSearch(QObject* parent = nullptr);
  ~EventsSearch() override;
  EventsSearch(const EventsSearch&) = delete;
  EventsSearch& operator=(const EventsSearch&) = delete;

  // Starts the search, or has it follow the one running.
  void Start(Request request);
  // Drops the running search's results and any request waiting.
  void Cancel();
  // Whether a search runs whose results are still wanted.
  bool Running() const { return job_ != nullptr && (wanted_ || next_); }
  // After Found: the events of the latest request, once; or its error thrown.
  std::vector<Event> TakeEvents();

  // The events as found on the event thread, for runs short enough.
  static std::vector<Event> Find(const Request& request);

 signals:
  void Found();

 private:
  struct Job;
  void Launch(Request request);
  void End(const std::shared_ptr<Job>& job);

  std::shared_ptr<Job> job_;
  std::thread thread_;
  bool wanted_ = false;  // the running search's results
  std::optional<Request> next_;
  std::vector<Event> found_;
  std::exception_ptr failure_;
};

}  // namespace lenta
