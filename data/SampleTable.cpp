#include "data/SampleTable.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "data/SampleLimit.h"

namespace lenta {

namespace {

// The shortest line that can be stored: "#0#0#0#0#0" and its line end. It
// bounds the number of samples that a text of a given size can hold.
constexpr std::size_t kShortestStoredLine = 11;

// Samples of a chunk: 1.25 MiB, a whole number of pages.
constexpr std::size_t kChunkSamples = std::size_t{1} << 16;
constexpr std::size_t kChunkBytes = kChunkSamples * sizeof(TSample);

// A large table is written page after page; large pages spare most of the
// faults of its first writes. Only a hint: nothing depends on it.
void AskForLargePages([[maybe_unused]] void* start, [[maybe_unused]] std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  constexpr std::size_t kWorthIt = 4 * kLargePage;
  if (bytes < kWorthIt) return;
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t begin = (address + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (address + bytes) & ~(kLargePage - 1);
  if (end > begin) ::madvise(static_cast<char*>(start) + (begin - address), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace

Error TooManySamples(int32_t maxSamples) { return TooManySamples(maxSamples, MachineMemory()); }

Error TooManySamples(int32_t maxSamples, std::uint64_t memoryBytes) {
  const std::string most = std::to_string(maxSamples);
  const std::string text = "The recording holds more than " + most + " samples";
  // The limit that the memory sets names the memory, and what the samples
  // need of it.
  if (memoryBytes > 0 && maxSamples < kCountableSamples && maxSamples == MaxSamplesFor(memoryBytes)) {
    const std::string memory = MemoryText(memoryBytes);
    Error error(ErrorKind::Limit, text + ", which need more than the " + memory + " of memory of this machine at " +
                                      std::to_string(kRunBytesPerSample) + " bytes a sample");
    error.SetId(MessageId::TooManySamplesForMemory, most + "\n" + memory);
    return error;
  }
  Error error(ErrorKind::Limit, text);
  error.SetId(MessageId::TooManySamples, most);
  return error;
}

void ReserveFor(std::vector<TSample>& samples, std::size_t byteCount, int32_t maxSamples) {
  if (byteCount == 0) return;
  const std::size_t bound = byteCount / kShortestStoredLine + 1;
  const std::size_t limit = static_cast<std::size_t>(maxSamples);
  samples.reserve((bound < limit ? bound : limit) + 1);
  AskForLargePages(samples.data(), samples.capacity() * sizeof(TSample));
}

// A chunk is mapped and unmapped directly, so that its memory goes back to
// the system the moment it is released; the allocator would keep some of
// it once its own threshold for mapping has risen to the chunk's size.
void SampleTable::Unmap::operator()(TSample* chunk) const { ::munmap(chunk, kChunkBytes); }

SampleTable::SampleTable(std::vector<TSample>& samples) : samples_(samples) {}

SampleTable::~SampleTable() = default;

void SampleTable::PushToChunk(const TSample& sample) {
  if (chunks_.empty() || chunkFill_ == kChunkSamples) {
    void* memory = ::mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    Chunk chunk(static_cast<TSample*>(memory));
    chunks_.push_back(std::move(chunk));
    chunkFill_ = 0;
  }
  std::memcpy(chunks_.back().get() + chunkFill_, &sample, sizeof sample);
  ++chunkFill_;
  ++chunked_;
}

void SampleTable::Append(const TSample* first, std::size_t count) {
  if (chunks_.empty() && count <= samples_.capacity() - samples_.size()) {
    samples_.insert(samples_.end(), first, first + count);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) Push(first[i]);
}

TSample* SampleTable::Extend(std::size_t count) {
  if (!chunks_.empty() || count > samples_.capacity() - samples_.size()) return nullptr;
  const std::size_t at = samples_.size();
  samples_.resize(at + count);
  return samples_.data() + at;
}

SampleTable::Pages SampleTable::ReservedPages(std::size_t first, std::size_t last) const {
  constexpr std::size_t kPage = 4096;
  if (!chunks_.empty() || last <= first) return {};
  // Byte offsets from the table's start, which lies `lead` bytes into its
  // page: the first page boundary at or after the first sample, up to the
  // one after the last, within the last whole page reserved.
  char* const base = reinterpret_cast<char*>(samples_.data());
  const std::size_t lead = reinterpret_cast<std::uintptr_t>(base) % kPage;
  auto up = [&](std::size_t offset) { return (lead + offset + kPage - 1) / kPage * kPage - lead; };
  const std::size_t reserved = lead + samples_.capacity() * sizeof(TSample);
  if (reserved < kPage) return {};
  const std::size_t from = up(first * sizeof(TSample));
  const std::size_t to = std::min(up(last * sizeof(TSample)), reserved / kPage * kPage - lead);
  if (to <= from) return {};
  return {base + from, to - from};
}

void SampleTable::Prefault([[maybe_unused]] Pages pages, [[maybe_unused]] std::size_t part,
                           [[maybe_unused]] std::size_t parts) {
#if defined(MADV_POPULATE_WRITE)
  if (parts == 0 || pages.Bytes == 0) return;
  // Parts split at large pages, so that no two threads fault the same one.
  constexpr std::size_t kLargePage = std::size_t{2} << 20;
  const std::size_t lead = reinterpret_cast<std::uintptr_t>(pages.Start) % kLargePage;
  auto split = [&](std::size_t k) {
    if (k == 0) return std::size_t{0};
    if (k >= parts) return pages.Bytes;
    const std::size_t at = pages.Bytes / parts * k;
    return std::min(pages.Bytes, (lead + at + kLargePage - 1) / kLargePage * kLargePage - lead);
  };
  const std::size_t from = split(part);
  const std::size_t to = split(part + 1);
  if (to > from) ::madvise(pages.Start + from, to - from, MADV_POPULATE_WRITE);
#endif
}

void SampleTable::Finish() {
  if (chunks_.empty()) return;
  samples_.reserve(samples_.size() + chunked_);
  AskForLargePages(samples_.data(), samples_.capacity() * sizeof(TSample));
  for (std::size_t i = 0; i < chunks_.size(); ++i) {
    const TSample* first = chunks_[i].get();
    const std::size_t count = i + 1 < chunks_.size() ? kChunkSamples : chunkFill_;
    samples_.insert(samples_.end(), first, first + count);
    chunks_[i].reset();
  }
  chunks_.clear();
  chunked_ = 0;
}

}  // namespace lenta
