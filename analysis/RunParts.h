#pragma once
// A run's samples cut into parts that a pass takes on several threads at
// once, and the colour of the indication at the start of each part, which
// depends on the samples before it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/IndicationColour.h"
#include "data/TSample.h"

namespace lenta {

struct RunPart {
  int32_t From = 1;  // the part's samples are From .. To - 1
  int32_t To = 1;
  // The colour after sample From - 1: None before the first code that sets one.
  IndicationColour ColourBefore = IndicationColour::None;
};

// Samples 1 .. size - 1 in parts of `partSamples` (the last part shorter),
// each with its colour before it. The parts' colours are found on up to
// `threads` threads.
std::vector<RunPart> RunPartsOf(const std::vector<TSample>& samples, std::size_t partSamples, int threads);

}  // namespace lenta
