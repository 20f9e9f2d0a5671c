#pragma once
// A few threads that carry out the parts of one task together with the
// thread that asks for it, and then wait for the next task. A thread
// waiting for a task, or for the others to finish one, first watches for a
// short while before it sleeps: a load asks for a task every few hundred
// microseconds, and waking a sleeping thread takes tens of them.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lenta {

class WorkerPool {
 public:
  // `threads` in all, the calling thread's included; fewer than 1 is 1.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Calls part(0) .. part(count - 1), each once and in no set order, on the
  // pool's threads and the caller's, and returns when every call has ended.
  // Everything a part wrote is then visible to the caller. When a part
  // throws, the parts not yet begun are skipped and the first exception is
  // thrown here.
  void Run(std::size_t count, const std::function<void(std::size_t)>& part);

 private:
  void Work();
  void RunParts();

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable finished_;
  // The task; written before its generation is announced.
  const std::function<void(std::size_t)>* part_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<int> busy_{0};  // workers that have not yet finished the current task
  bool stop_ = false;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::exception_ptr failure_;
};

}  // namespace lenta
