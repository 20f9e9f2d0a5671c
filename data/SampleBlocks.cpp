/*
 * Condenses a run's samples, block by block, into key bounds, an order flag and the index of the
 * last sample with a low enough code.
 */
#include "data/SampleBlocks.h"

#include <algorithm>
#include <cmath>

#include "data/FloatKey.h"

namespace lenta {

SampleBlocks SummariseSamples(const std::vector<TSample>& samples) {
  SampleBlocks summary;
  summary.Count = static_cast<int64_t>(samples.size());
  // Rounds up, so 4097 samples give two blocks and none give zero; each block has a first sample
  // to start from.
  const size_t blocks = (samples.size() + kSampleBlock - 1) / kSampleBlock;
  summary.Blocks.resize(blocks);
  for (size_t b = 0; b < blocks; ++b) {
    const size_t from = b * kSampleBlock;
    const size_t to = std::min(samples.size(), from + kSampleBlock);
    SampleBlock& block = summary.Blocks[b];
    block.LowKey = FloatKey(samples[from].Distance);
    block.HighKey = block.LowKey;
    for (size_t i = from; i < to; ++i) {
      const float d = samples[i].Distance;
      // A block's first sample is compared with nothing, so order across a block boundary is not
      // recorded.
      block.Ordered = block.Ordered && !std::isnan(d) && (i == from || !(d < samples[i - 1].Distance));
      block.LowKey = std::min(block.LowKey, FloatKey(d));
      block.HighKey = std::max(block.HighKey, FloatKey(d));
      if (samples[i].IndicationCode <= kLastColourCode) block.LastColourSample = static_cast<int32_t>(i);
    }
  }
  return summary;
}

}  // namespace lenta
