#pragma once
// Figures of a whole run: how long it ran and stood, how fast it went and
// how far it ran under each colour of the indication. Running backwards
// counts as running: speeds and distances are taken by their size.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/Events.h"
#include "data/IndicationColour.h"
#include "data/TSample.h"

namespace lenta {

struct RunStatistics {
  // The time from sample to sample, in seconds, split by whether the step
  // lies inside a stop; the two add up to the run's whole time.
  int64_t RunningSeconds = 0;
  int64_t StoppedSeconds = 0;
  int32_t Stops = 0;
  float HighestSpeed = 0;
  // The mean speed over the running time, km/h (each step at the mean of
  // its two samples' speeds); nothing when the run never moves.
  std::optional<double> AverageMovingSpeed;
  // Metres run under each colour, indexed by IndicationColour: each sample's
  // stretch from the sample before it counts under the sample's colour, as
  // its bar covers it.
  std::array<double, kColourCount> MetresByColour{};
};

// The statistics of samples 1 .. size - 1; the stops are the stop events
// among `events` (those of FindEvents for the same samples).
RunStatistics StatisticsOf(const std::vector<TSample>& samples, const std::vector<Event>& events);
// The same on up to `threads` threads, with the same figures: the samples
// are taken in parts of a fixed size, whose sums are added up in order.
RunStatistics StatisticsOf(const std::vector<TSample>& samples, const std::vector<Event>& events, int threads);

}  // namespace lenta
