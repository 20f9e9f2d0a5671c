#pragma once
// A summary of the samples in blocks of kSampleBlock, built once when a run
// is installed and kept with it, so that a redraw can pass over whole blocks
// that cannot reach the chart, and the lookup of the sample under a column
// whole blocks that cannot hold it, without reading their samples.
#include <cstdint>
#include <vector>

#include "data/IndicationColour.h"
#include "data/TSample.h"

namespace lenta {

inline constexpr int32_t kSampleBlock = 4096;

// Block b holds the samples b * kSampleBlock .. (b + 1) * kSampleBlock - 1
// that are stored (sample 0, the origin record, included).
struct SampleBlock {
  // The lowest and the highest distance as keys (FloatKey), NaNs included.
  uint32_t LowKey = 0;
  uint32_t HighKey = 0;
  bool Ordered = true;  // no distance is below the one before it, none NaN
  // The last sample of the block whose code is at most kLastColourCode, or -1.
  int32_t LastColourSample = -1;
};

struct SampleBlocks {
  // The number of samples summarised. The summary is its run's, so it only
  // has to be checked against the run's size: a run built by hand may hold
  // more samples than its summary, or none.
  int64_t Count = 0;
  std::vector<SampleBlock> Blocks;

  // Whether the summary covers `samples` as they are stored.
  bool Covers(const std::vector<TSample>& samples) const {
    const auto stored = static_cast<int64_t>(samples.size());
    return Count == stored && static_cast<int64_t>(Blocks.size()) * kSampleBlock >= stored;
  }
};

SampleBlocks SummariseSamples(const std::vector<TSample>& samples);

}  // namespace lenta
