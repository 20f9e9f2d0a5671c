/*
 * Shares indexed jobs among a few threads through one atomic counter, the calling thread working
 * beside its helpers until the indices run out.
 */
#include "python/src/Batch.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

#include "data/Error.h"

namespace lenta::python {

Failure FailureOf(const Error& error) {
  return {error.Line(), VisibleText(DisplayMessage(error.Message()))};
}

int ThreadsFor(int jobs, size_t count) {
  size_t threads = jobs > 0 ? static_cast<size_t>(jobs) : std::max(1u, std::thread::hardware_concurrency());
  threads = std::min(threads, count);
  // With no work the count still comes out as 1, the caller itself, so ForEachIndex never gets a
  // negative number of helpers: 8 jobs for 3 recordings give 3 threads, 2 of them helpers.
  return static_cast<int>(std::max<size_t>(threads, 1));
}

void ForEachIndex(size_t count, int jobs, const std::function<void(size_t)>& work) {
  std::atomic<size_t> next = 0;
  auto take = [&] {
    for (size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> threads;
  const int helpers = ThreadsFor(jobs, count) - 1;
  threads.reserve(static_cast<size_t>(helpers));
  for (int t = 0; t < helpers; ++t) {
    // A thread the system refuses leaves its share to the others.
    try {
      threads.emplace_back(take);
    } catch (const std::system_error&) {
      break;
    }
  }
  take();
  for (std::thread& t : threads) t.join();
}

}  // namespace lenta::python
