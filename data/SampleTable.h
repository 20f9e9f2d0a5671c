#pragma once
// The table a load fills: the samples go straight into the run's vector
// while the room reserved for the input's size lasts, and into chunks of a
// fixed size beyond it (a stream, or a file that grew while it was read).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/Error.h"
#include "data/TSample.h"

namespace lenta {

// The error of a recording that holds more samples than a load may store.
// Where `maxSamples` is the limit that `memoryBytes` sets (MaxSamplesFor),
// the message names that memory and the bytes a sample needs of it.
Error TooManySamples(int32_t maxSamples, std::uint64_t memoryBytes);
// The same against this machine's memory.
Error TooManySamples(int32_t maxSamples);

// Reserves room for every sample that `byteCount` bytes can hold, up to
// `maxSamples`. Pages that the load never writes are never touched, so the
// slack costs address space only and the table does not have to move as it
// grows. A stream, whose size is not known (0), gets no reserve.
void ReserveFor(std::vector<TSample>& samples, std::size_t byteCount, int32_t maxSamples);

// Finish appends the chunked samples to the vector once the size is known,
// releasing each chunk as soon as it is copied. So nothing is moved while
// the load runs, and the table costs one copy of its samples plus one chunk
// at its peak, where growing the vector by half would hold up to two and a
// half copies.
class SampleTable {
 public:
  explicit SampleTable(std::vector<TSample>& samples);
  ~SampleTable();
  SampleTable(const SampleTable&) = delete;
  SampleTable& operator=(const SampleTable&) = delete;

  // The samples stored, the origin record included.
  std::size_t Size() const { return samples_.size() + chunked_; }

  void Push(const TSample& sample) {
    if (chunks_.empty() && samples_.size() < samples_.capacity()) {
      samples_.push_back(sample);
      return;
    }
    PushToChunk(sample);
  }
  // Appends `count` samples in order.
  void Append(const TSample* first, std::size_t count);
  // Appends `count` samples of zeros for the caller to fill, when they fit
  // in the room reserved and nothing is chunked yet; nullptr otherwise,
  // and nothing is appended.
  TSample* Extend(std::size_t count);
  // The whole pages of the room reserved for samples `first` to `last` - 1
  // (counted from the origin record); empty once samples are chunked.
  struct Pages {
    char* Start = nullptr;  // at a page boundary
    std::size_t Bytes = 0;
  };
  Pages ReservedPages(std::size_t first, std::size_t last) const;
  // Has the system back part `part` of `parts` of `pages` with memory now,
  // so that filling them does not wait for the first write to each. It
  // touches no table, so that several threads may do their parts while
  // one appends. Only a hint.
  static void Prefault(Pages pages, std::size_t part, std::size_t parts);

  // Moves the chunked samples into the vector, in order.
  void Finish();

 private:
  struct Unmap {
    void operator()(TSample* chunk) const;
  };
  using Chunk = std::unique_ptr<TSample, Unmap>;

  void PushToChunk(const TSample& sample);

  std::vector<TSample>& samples_;
  std::vector<Chunk> chunks_;
  std::size_t chunkFill_ = 0;  // samples in the last chunk
  std::size_t chunked_ = 0;    // samples in all chunks
};

}  // namespace lenta
