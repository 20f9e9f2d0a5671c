#pragma once
// The arithmetic that turns the lines of a recording into samples, the same
// for every loader: the interval between two seconds values, the speed in
// km/h and one step of the distance integration, each in extended
// precision in a fixed order.
#include <cstdint>

#include "data/Arith.h"

namespace lenta {

// Recorded metres per second to km/h.
inline constexpr Extended kKmhPerMetrePerSecond = 3.6L;
// Twice the conversion: halves the sum of two speeds and turns km/h back
// into metres per second.
inline constexpr Extended kTwiceKmhPerMetrePerSecond = 7.2L;
// The fixed factor by which every distance step is multiplied.
inline constexpr Extended kDistanceFactor = 1.2966L;
// Added once to a negative difference of seconds values.
inline constexpr int64_t kSecondsWrap = 60;

// The interval from the seconds value `previous` to `seconds`, with one
// minute added when it is negative and nothing more.
inline int32_t SecondsInterval(int32_t seconds, int32_t previous) {
  int32_t dt = Wrap32(static_cast<int64_t>(seconds) - previous);
  if (dt < 0) dt = Wrap32(dt + kSecondsWrap);
  return dt;
}

// The recorded speed in km/h, before it is stored in single precision.
inline Extended KmhOf(float metresPerSecond) { return static_cast<Extended>(metresPerSecond) * kKmhPerMetrePerSecond; }

// One step of the trapezoid rule from the stored speeds of a sample and the
// sample before it; the running distance plus this step, rounded to single
// precision, is the sample's distance.
inline Extended DistanceStep(float speed, float previousSpeed, int32_t dt) {
  return (static_cast<Extended>(speed) + previousSpeed) * dt / kTwiceKmhPerMetrePerSecond * kDistanceFactor;
}

}  // namespace lenta
