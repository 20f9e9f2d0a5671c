#include "data/WorkerPool.h"

#include <chrono>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lenta {

namespace {

// How long a thread watches before it sleeps.
constexpr std::chrono::microseconds kWatch{50};

// Watches `done` for a while; true when it came true meanwhile.
template <class Done>
bool Watch(const Done& done) {
  const auto until = std::chrono::steady_clock::now() + kWatch;
  for (unsigned round = 0;; ++round) {
    if (done()) return true;
#if defined(__SSE2__)
    _mm_pause();
#endif
    if (round % 64 == 63) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::yield();
    }
  }
}

}  // namespace

WorkerPool::WorkerPool(int threads) {
  for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  start_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Run(std::size_t count, const std::function<void(std::size_t)>& part) {
  if (workers_.empty() || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) part(i);
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    part_ = &part;
    count_ = count;
    next_ = 0;
    failed_ = false;
    failure_ = nullptr;
    busy_ = static_cast<int>(workers_.size());
    generation_.fetch_add(1, std::memory_order_release);
  }
  start_.notify_all();
  RunParts();
  auto finished = [this] { return busy_.load(std::memory_order_acquire) == 0; };
  std::exception_ptr failure;
  const bool seen = Watch(finished);
  {
    std::unique_lock lock(mutex_);
    if (!seen) finished_.wait(lock, finished);
    part_ = nullptr;
    failure = std::exchange(failure_, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

// Every worker takes part in every task, if only to find no part left, so
// that the caller knows when none of them is still inside one.
void WorkerPool::Work() {
  std::uint64_t seen = 0;
  for (;;) {
    auto announced = [&] { return generation_.load(std::memory_order_acquire) != seen; };
    if (!Watch(announced)) {
      std::unique_lock lock(mutex_);
      start_.wait(lock, [&] { return stop_ || announced(); });
      if (stop_) return;
    }
    seen = generation_.load(std::memory_order_acquire);
    RunParts();
    if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // Under the mutex, so that a caller about to sleep is not missed.
      { const std::lock_guard lock(mutex_); }
      finished_.notify_one();
    }
  }
}

void WorkerPool::RunParts() {
  for (std::size_t i; !failed_ && (i = next_++) < count_;) {
    try {
      (*part_)(i);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      failed_ = true;
    }
  }
}

}  // namespace lenta
