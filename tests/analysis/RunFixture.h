#pragma once
// Small runs written sample by sample for the analysis tests.
#include <initializer_list>

#include "data/RunState.h"

namespace lenta::test {

struct SampleAt {
  float Distance;
  float Speed;
  int Hours, Minutes, Seconds;
};

// A run of the given samples after the origin record, at `scale` metres
// per pixel; the distances never fall unless the samples say otherwise.
inline RunState RunOf(std::initializer_list<SampleAt> samples, int32_t scale = 1) {
  RunState state;
  state.Scale = scale;
  float before = 0;
  for (const SampleAt& s : samples) {
    TSample sample;
    sample.Distance = s.Distance;
    sample.Speed = s.Speed;
    sample.Minutes = static_cast<uint16_t>(s.Hours * 60 + s.Minutes);
    sample.Seconds = static_cast<uint16_t>(s.Seconds);
    if (s.Distance < before) state.DistancesNonDecreasing = false;
    before = s.Distance;
    state.Samples.push_back(sample);
  }
  state.SampleCount = static_cast<int32_t>(state.Samples.size());
  return state;
}

}  // namespace lenta::test
