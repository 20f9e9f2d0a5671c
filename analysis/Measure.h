#pragma once
// What lies between two places of the run: the distance between them, the
// time between the samples under them, the mean of the speed trace over that
// time, and the lowest and highest speed of the samples from the one to the
// other. The mean is of the same speeds as the lowest and highest, so it
// always lies between them.
#include <cstdint>
#include <optional>
#include <string>

#include "data/Arith.h"
#include "data/Run.h"
#include "grid/Calibration.h"

namespace lenta {

inline constexpr int32_t kSecondsPerDay = 86'400;

struct Measurement {
  // Between the two places, never negative: the true distance with a
  // calibration, from the true kilometre of the one to that of the other.
  Extended Metres = 0;
  // The recorded distance between them, the same as Metres without a
  // calibration.
  Extended RecordedMetres = 0;
  // The samples under the two places in the order of the run (First <=
  // Last), or both 0 when a place has none under it.
  int32_t First = 0;
  int32_t Last = 0;
  // From the time of day of First to that of Last; across midnight the
  // clock wraps, so it is below a day.
  std::optional<int32_t> Seconds;
  // The mean of the speed trace from First to Last over the time, km/h: each
  // step from sample to sample weighted by its seconds at the mean of its
  // two speeds (the trapezoid rule by which the loader integrates the
  // distance, without the loader's factor). None for zero time.
  std::optional<double> Average;
  std::optional<float> Lowest;   // of the samples First to Last, km/h
  std::optional<float> Highest;
};

// Measures between places a and b (metres), in either order. The sample
// under a place is the readout's at `scale`, that of the last redraw.
Measurement MeasureBetween(const Run& run, int32_t scale, Extended a, Extended b,
                           const Calibration* trueKm = nullptr);

// The measurement as the window and the CLI show it; kNoValue stands for a
// value that is not there.
struct MeasurementText {
  std::string Distance;  // km to the metre, "1.234"
  std::string Time;      // "H:MM:SS", "0:05:07"
  std::string Average;   // km/h, one decimal
  std::string Lowest;
  std::string Highest;

  bool operator==(const MeasurementText&) const = default;
};

MeasurementText MeasurementTexts(const Measurement& m);
// Every field kNoValue.
MeasurementText EmptyMeasurementText();

// The time of day of a sample in seconds: Minutes * 60 + Seconds.
int64_t SecondsOfDay(const TSample& sample);
// A span of seconds as hours without leading zero, minutes and seconds:
// 307 gives "0:05:07".
std::string DurationText(int64_t seconds);

}  // namespace lenta
