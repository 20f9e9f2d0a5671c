#pragma once
// Runs generated with a known true kilometre for the tests of the
// calibration.
#include <cmath>
#include <cstdint>

#include "data/Arith.h"
#include "data/Run.h"

namespace lenta::test {

// The true kilometre of a recorded distance: Start plus Slope km per
// 1,000 m up to Knee metres, SlopeAfter beyond (the same slope when 0).
struct KnownMapping {
  Extended Start = 0;
  Extended Slope = 1;
  Extended SlopeAfter = 0;
  Extended Knee = 0;

  Extended Km(Extended metres) const {
    const Extended after = SlopeAfter == 0 ? Slope : SlopeAfter;
    if (Knee == 0 || metres <= Knee) return Start + Slope * metres / 1000;
    return Start + (Slope * Knee + after * (metres - Knee)) / 1000;
  }
};

// About 60 km, a sample a second from 23:50:00 (so that the clock passes
// midnight), at speeds that vary along the run; with `stepsBack` it runs
// back 2 km for a while in its first third.
inline Run GeneratedRun(bool stepsBack) {
  constexpr int32_t kSamples = 2400;
  Run run;
  Extended distance = 0;
  for (int32_t i = 1; i <= kSamples; ++i) {
    const Extended speed = 20 + 10 * std::sin(static_cast<double>(i) / 97);  // m/s
    const bool back = stepsBack && i > 400 && i <= 500;
    if (i > 1) distance += back ? -speed : speed;
    TSample s;
    s.Speed = static_cast<float>(back ? -speed * 3.6L : speed * 3.6L);
    s.Distance = static_cast<float>(distance);
    const int32_t t = (23 * 3600 + 50 * 60 + i) % 86'400;
    s.Minutes = static_cast<uint16_t>(t / 60);
    s.Seconds = static_cast<uint16_t>(t % 60);
    run.Samples.push_back(s);
  }
  run.SampleCount = static_cast<int32_t>(run.Samples.size());
  run.DistancesNonDecreasing = !stepsBack;
  return run;
}

}  // namespace lenta::test
