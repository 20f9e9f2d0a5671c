#pragma once
// A recording loaded on a thread of its own while the event loop goes on:
// the run decoded on every processor and summarised there, its progress
// announced every few tens of milliseconds and its end, loaded or failed,
// on the event thread.
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "data/Run.h"

namespace lenta {

class RunLoading final : public QObject {
  Q_OBJECT

 public:
  explicit RunLoading(QObject* parent = nullptr);
  // A load still running is asked to stop at its next read and left to end
  // on its own thread, which drops its run; nothing waits for it, so that a
  // stream whose writer stalls never holds up the window's closing.
  ~RunLoading() override;
  RunLoading(const RunLoading&) = delete;
  RunLoading& operator=(const RunLoading&) = delete;

  // What runs on the load's thread once the run is loaded, before the end
  // is announced: the work that follows a load and would hold up the
  // window as long as the load. An error it throws is the load's.
  using AfterLoad = std::function<void(const std::shared_ptr<const Run>& run)>;
  // Starts loading the file; false, and nothing started, while a load runs.
  bool Start(const QString& fileName, AfterLoad afterLoad = {});
  bool Running() const { return job_ != nullptr; }
  // The file of the load running or last ended.
  const QString& FileName() const { return fileName_; }
  // The running load's bytes read so far, and the file's size when it
  // began: 0 for a stream.
  uint64_t BytesRead() const;
  uint64_t BytesExpected() const { return bytesExpected_; }
  // After Finished: the run loaded, once; or the load's error thrown.
  std::shared_ptr<const Run> TakeRun();

 signals:
  void Progressed(uint64_t bytesRead, uint64_t bytesExpected);
  // The load has ended; TakeRun gives what it left.
  void Finished();

 private:
  struct Job;
  void End(const std::shared_ptr<Job>& job);

  std::shared_ptr<Job> job_;    // the running load's
  std::shared_ptr<Job> ended_;  // the last ended load's, until taken
  std::thread thread_;
  QTimer progressTimer_;
  QString fileName_;
  uint64_t bytesExpected_ = 0;
};

}  // namespace lenta
