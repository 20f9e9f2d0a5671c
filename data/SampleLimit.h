#pragma once
// How many samples a load may store: as many as the machine's memory holds
// at what a run costs a sample, and no more than a run's 32-bit count.
#include <cstdint>
#include <string>

namespace lenta {

// What a loaded run costs a sample: its 20 bytes in the table, the load's
// windows and parsed lines beside it and the summary in blocks.
inline constexpr std::uint64_t kRunBytesPerSample = 22;

// The most samples after the origin record that a run's count holds.
inline constexpr int32_t kCountableSamples = INT32_MAX - 1;

// The samples a run may hold on a machine of `memoryBytes`: its memory at
// kRunBytesPerSample a sample, at most kCountableSamples.
int32_t MaxSamplesFor(std::uint64_t memoryBytes);

// The memory of this machine: its physical memory, or less where the
// process may map less; 0 when it cannot be told.
std::uint64_t MachineMemory();

// MaxSamplesFor(MachineMemory()), or kCountableSamples when the memory
// cannot be told; worked out once.
int32_t MaxSamples();

// Memory as a person reads it, in GiB with one decimal: "23.4 GiB".
std::string MemoryText(std::uint64_t bytes);

}  // namespace lenta
