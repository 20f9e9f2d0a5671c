#pragma once
// How far a load running on one thread has read its input, for another
// thread to show meanwhile, and that thread's way to ask the load to stop.
// The load touches it once a block or window of input, never a line.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace lenta {

// Thrown out of a load that was asked to stop; no Error, so that nothing
// takes it for a fault of the input.
struct LoadStopped : std::exception {
  const char* what() const noexcept override { return "load stopped"; }
};

class LoadProgress {
 public:
  std::uint64_t BytesRead() const noexcept { return bytesRead_.load(std::memory_order_relaxed); }
  // The load ends with LoadStopped at its next read.
  void Stop() noexcept { stop_.store(true, std::memory_order_relaxed); }

  // The loader's side: `bytes` more have been read.
  void Read(std::size_t bytes) {
    if (stop_.load(std::memory_order_relaxed)) throw LoadStopped();
    bytesRead_.fetch_add(bytes, std::memory_order_relaxed);
  }

 private:
  std::atomic<std::uint64_t> bytesRead_{0};
  std::atomic<bool> stop_{false};
};

}  // namespace lenta
