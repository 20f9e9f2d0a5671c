#pragma once
// A deterministic run built in code, for whole-chart images and the redraw
// benchmark: cycles of 25 minutes that start from a stop, accelerate to
// 90 km/h, cruise with a slow swing, brake and stand for four minutes. The
// clock starts at 9:50:00 and skips one second now and then; step values,
// indication codes (8 and 9 among them) and the auxiliary value change on
// their own periods. Only float and integer arithmetic, so the same samples
// come out everywhere.
#include <cstdint>

#include "chart/View.h"
#include "data/Run.h"
#include "scale/KmInit.h"

namespace lenta::test {

// A triangle wave of the given period, from 0 up to 1 and back.
inline float Triangle(int32_t t, int32_t period) {
  const int32_t p = t % period;
  const int32_t half = period / 2;
  return static_cast<float>(p < half ? p : period - p) / static_cast<float>(half);
}

inline float SyntheticSpeed(int32_t k) {
  const int32_t p = k % 1500;
  if (p < 60) return 1.5f * static_cast<float>(p);
  if (p < 1200) return 80.0f + 20.0f * Triangle(p - 60, 380);
  if (p < 1260) return 1.5f * static_cast<float>(1260 - p);
  return 0;
}

// A run of `count` synthetic samples, without a block summary.
inline Run SyntheticRun(int32_t count) {
  Run run;
  run.Samples.assign(static_cast<size_t>(count) + 1, TSample{});
  float distance = 0;
  float speedBefore = 0;
  for (int32_t k = 1; k <= count; ++k) {
    TSample& s = run.Samples[static_cast<size_t>(k)];
    const float speed = SyntheticSpeed(k);
    distance += (speedBefore + speed) / 2.0f / 3.6f;
    speedBefore = speed;
    const int32_t clock = 9 * 3600 + 50 * 60 + k + k / 401;
    s.Speed = speed;
    s.Distance = distance;
    s.AuxValue = 60.0f * Triangle(k, 300);
    s.IndicationCode = static_cast<uint16_t>((k / 45) % 10);
    s.StepValue = static_cast<uint16_t>(speed > 0 ? (k / 70) % 5 : 0);
    s.Minutes = static_cast<uint16_t>(clock / 60 % 1440);
    s.Seconds = static_cast<uint16_t>(clock % 60);
  }
  run.SampleCount = count + 1;
  run.DistancesNonDecreasing = true;
  return run;
}

// The view as the window holds it after start-up: scale 25, start 0,
// counting up.
inline View StartView() {
  View view;
  view.Scale = kStartScale;
  KmInit(view, view.Scale, "0", true);
  return view;
}

}  // namespace lenta::test
