#include "analysis/RunParts.h"

#include <algorithm>

#include "data/WorkerPool.h"

namespace lenta {

std::vector<RunPart> RunPartsOf(const std::vector<TSample>& samples, std::size_t partSamples, int threads) {
  std::vector<RunPart> parts;
  const std::size_t count = samples.size();
  const std::size_t size = std::max<std::size_t>(partSamples, 1);
  for (std::size_t from = 1; from < count; from += size) {
    parts.push_back({static_cast<int32_t>(from), static_cast<int32_t>(std::min(count, from + size))});
  }
  // The colour a part leaves, where one of its codes sets one: that of its
  // last such code. Found from the part's end, where it mostly lies; the
  // last part's is not needed.
  std::vector<IndicationColour> leaves(parts.size(), IndicationColour::None);
  auto lastColour = [&](std::size_t k) {
    for (int32_t i = parts[k].To - 1; i >= parts[k].From; --i) {
      const uint16_t code = samples[static_cast<std::size_t>(i)].IndicationCode;
      if (code <= kLastColourCode) {
        leaves[k] = kColourOfCode[code];
        return;
      }
    }
  };
  const std::size_t before = parts.empty() ? 0 : parts.size() - 1;
  if (threads > 1 && before > 1) {
    WorkerPool(std::min<int>(threads, static_cast<int>(before))).Run(before, lastColour);
  } else {
    for (std::size_t k = 0; k < before; ++k) lastColour(k);
  }
  IndicationColour colour = IndicationColour::None;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    parts[k].ColourBefore = colour;
    if (leaves[k] != IndicationColour::None) colour = leaves[k];
  }
  return parts;
}

}  // namespace lenta
