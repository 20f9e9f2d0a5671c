#include "analysis/RunStatistics.h"

#include <algorithm>
#include <cmath>

namespace lenta {

RunStatistics StatisticsOf(const std::vector<TSample>& samples, const std::vector<Event>& events) {
  RunStatistics stats;
  const size_t count = samples.size();
  if (count <= 1) return stats;

  // Marks the steps that lie inside a stop: step k runs from sample k - 1
  // to sample k.
  std::vector<bool> stopped(count, false);
  for (const Event& e : events) {
    if (e.Kind != EventKind::Stop) continue;
    ++stats.Stops;
    for (int32_t k = e.FirstSample + 1; k <= e.LastSample; ++k) stopped[static_cast<size_t>(k)] = true;
  }

  IndicationColour colour = IndicationColour::None;
  double speedSeconds = 0;  // km/h times seconds over the running steps
  // Running backwards is running: speeds and distances count by their size.
  stats.HighestSpeed = std::fabs(samples[1].Speed);
  for (size_t k = 1; k < count; ++k) {
    const TSample& s = samples[k];
    const TSample& before = samples[k - 1];
    stats.HighestSpeed = std::max(stats.HighestSpeed, std::fabs(s.Speed));
    colour = NextColour(colour, s.IndicationCode);
    stats.MetresByColour[static_cast<int>(colour)] +=
        std::fabs(static_cast<double>(s.Distance) - static_cast<double>(before.Distance));
    // The origin record has no time of its own: the run's time begins at
    // sample 1.
    if (k == 1) continue;
    const int64_t seconds = SecondsBetween(before, s);
    if (stopped[k]) {
      stats.StoppedSeconds += seconds;
    } else {
      stats.RunningSeconds += seconds;
      speedSeconds += (std::fabs(static_cast<double>(before.Speed)) + std::fabs(static_cast<double>(s.Speed))) / 2 *
                      static_cast<double>(seconds);
    }
  }
  if (stats.RunningSeconds > 0) stats.AverageMovingSpeed = speedSeconds / static_cast<double>(stats.RunningSeconds);
  return stats;
}

}  // namespace lenta
