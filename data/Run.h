#pragma once
// A loaded run: its samples, their count, whether their distances ever fall
// and their summary in blocks. Once loaded it does not change, so whatever
// shows it (the window, the events window, a saved view, a printed page,
// the CLI) shares one as std::shared_ptr<const Run> and keeps a view of its
// own beside it.
#include <cstdint>
#include <vector>

#include "data/SampleBlocks.h"
#include "data/TSample.h"

namespace lenta {

struct Run {
  // Samples[0] is the all-zero origin record; samples 1 .. SampleCount - 1
  // hold the loaded run. The vector always holds the origin record.
  std::vector<TSample> Samples = std::vector<TSample>(1);
  // One past the last stored sample: 0 before any load, at least 1 after one.
  int32_t SampleCount = 0;
  // True when no sample's distance is below the one before it, which lets a
  // lookup by distance use binary search.
  bool DistancesNonDecreasing = true;
  // The samples in blocks, as InstallRun leaves it; empty for a run that was
  // never installed, which is then walked sample by sample.
  SampleBlocks Blocks;

  // The Distance of the last stored sample, 0 while none is stored.
  float LastDistance() const { return SampleCount > 1 ? Samples[SampleCount - 1].Distance : 0.0f; }
};

}  // namespace lenta
