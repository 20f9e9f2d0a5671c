/*
 * Turns a core error into a line number and a printable message, and settles how many threads a
 * batch gets.
 */
#include "python/src/Batch.h"

#include <algorithm>
#include <thread>

#include "data/Error.h"

namespace lenta::python {

Failure FailureOf(const Error& error) {
  return {error.Line(), VisibleText(DisplayMessage(error.Message()))};
}

int ThreadsFor(int jobs, size_t count) {
  size_t threads = jobs > 0 ? static_cast<size_t>(jobs) : std::max(1u, std::thread::hardware_concurrency());
  threads = std::min(threads, count);
  // An empty batch has count 0, yet still gets one thread.
  return static_cast<int>(std::max<size_t>(threads, 1));
}

}  // namespace lenta::python
