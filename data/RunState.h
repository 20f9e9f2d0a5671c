#pragma once
// The state shared by the window, the chart and the CLI: the loaded run and
// the view settings. One plain struct, owned by whoever shows the run, so
// that tests never share hidden globals.
#include <array>
#include <cstdint>
#include <vector>

#include "data/SampleBlocks.h"
#include "data/TSample.h"

namespace lenta {

inline constexpr int kKmPostCount = 5001;           // kilometre lines 0 .. 5000
inline constexpr int32_t kMaxSamples = 10'000'000;  // samples a load may store
inline constexpr int32_t kStartScale = 25;          // metres per pixel at start

struct RunState {
  // Samples[0] is the all-zero origin record; samples 1 .. SampleCount - 1
  // hold the loaded run. The vector always holds the origin record.
  std::vector<TSample> Samples = std::vector<TSample>(1);
  // One past the last stored sample: 0 before any load, at least 1 after one.
  int32_t SampleCount = 0;
  int32_t Scale = 0;       // metres per pixel, as the last redraw read it
  float GridShift = 0;     // phase of the kilometre grid, pixels
  int32_t ScrollOffset = 0;
  std::array<float, kKmPostCount> KmPosts{};
  // True when no sample's distance is below the one before it (set by the
  // load), which lets a lookup by distance use binary search.
  bool DistancesNonDecreasing = true;
  // The samples in blocks, as InstallRun leaves it; code that changes the
  // samples in place afterwards summarises them again or clears it.
  SampleBlocks Blocks;

  // The Distance of the last stored sample, 0 while none is stored.
  float LastDistance() const { return SampleCount > 1 ? Samples[SampleCount - 1].Distance : 0.0f; }
};

}  // namespace lenta
