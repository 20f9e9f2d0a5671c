#pragma once
// A piece of work done on a thread of its own, so that it never holds up
// the window, its end announced on the event thread. One runs at a time;
// started again meanwhile, the latest work follows it and the one before
// is dropped unannounced. A work still running when its owner goes ends on
// its own thread, and nothing waits for it. The work keeps what it makes
// in what it captures, shared with whoever reads it at Done, its failure
// too: it throws nothing.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace lenta {

class BackgroundWork final : public QObject {
  Q_OBJECT

 public:
  using Work = std::function<void()>;

  explicit BackgroundWork(QObject* parent = nullptr);
  ~BackgroundWork() override;
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Starts the work, or has it follow the one running.
  void Start(Work work);
  // Drops the running work's end and any work waiting.
  void Cancel();
  // Whether a work runs whose end is still wanted.
  bool Running() const { return job_ != nullptr && (wanted_ || next_); }

 signals:
  // The latest work started has ended.
  void Done();

 private:
  struct Job;
  void Launch(Work work);
  void End(const std::shared_ptr<Job>& job);

  std::shared_ptr<Job> job_;
  std::thread thread_;
  bool wanted_ = false;  // the running work's end
  std::optional<Work> next_;
};

}  // namespace lenta
