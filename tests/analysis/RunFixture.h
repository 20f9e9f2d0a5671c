#pragma once
// Small runs written sample by sample for the analysis tests.
#include <initializer_list>

#include "data/Run.h"
#include "scale/KmInit.h"
#include "scale/KmTable.h"

namespace lenta::test {

struct SampleAt {
  float Distance;
  float Speed;
  int Hours, Minutes, Seconds;
};

// A run of the given samples after the origin record; the distances never
// fall unless the samples say otherwise.
inline Run RunOf(std::initializer_list<SampleAt> samples) {
  Run run;
  float before = 0;
  for (const SampleAt& s : samples) {
    TSample sample;
    sample.Distance = s.Distance;
    sample.Speed = s.Speed;
    sample.Minutes = static_cast<uint16_t>(s.Hours * 60 + s.Minutes);
    sample.Seconds = static_cast<uint16_t>(s.Seconds);
    if (s.Distance < before) run.DistancesNonDecreasing = false;
    before = s.Distance;
    run.Samples.push_back(sample);
  }
  run.SampleCount = static_cast<int32_t>(run.Samples.size());
  return run;
}

// The kilometre table from `start` at `scale`, counting up or down.
inline KmTable TableAt(int32_t scale, const char* start = "0", bool countUp = true) {
  KmTable table;
  KmInit(table, scale, start, countUp);
  return table;
}

}  // namespace lenta::test
