/*
 * Derives a sample cap from physical memory, lowered to any address-space limit, and keeps the
 * first result for the whole process.
 */
#include "data/SampleLimit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "data/FixedText.h"

namespace lenta {

int32_t MaxSamplesFor(std::uint64_t memoryBytes) {
  const std::uint64_t samples = memoryBytes / kRunBytesPerSample;
  // The minimum is taken in 64 bits so the narrowing cannot overflow; kCountableSamples decides
  // from about 44 GiB.
  return static_cast<int32_t>(std::min<std::uint64_t>(samples, kCountableSamples));
}

std::uint64_t MachineMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // A failed sysconf gives -1, which the unsigned casts below would turn into a huge size.
  if (pages <= 0 || pageSize <= 0) return 0;
  std::uint64_t memory = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    memory = std::min<std::uint64_t>(memory, limit.rlim_cur);
  }
  return memory;
}

int32_t MaxSamples() {
  static const int32_t most = [] {
    const std::uint64_t memory = MachineMemory();
    // Passing 0 on to MaxSamplesFor would allow no samples at all.
    return memory == 0 ? kCountableSamples : MaxSamplesFor(memory);
  }();
  return most;
}

std::string MemoryText(std::uint64_t bytes) {
  constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
  return FixedText(static_cast<double>(bytes) / kGiB, 1) + " GiB";
}

}  // namespace lenta
