#include "analysis/RunStatistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "analysis/RunParts.h"
#include "data/WorkerPool.h"

namespace lenta {
namespace {

// The samples of a part of the statistics. The sums are formed part by part
// and added up in order, so the parts stay the same whatever the threads:
// the figures do not depend on how many took part.
constexpr std::size_t kStatisticsPart = std::size_t{1} << 16;

// What one part adds to the figures.
struct PartFigures {
  int64_t RunningSeconds = 0;
  int64_t StoppedSeconds = 0;
  // No sample has been taken while -infinity; a NaN never enters it.
  float HighestSpeed = -std::numeric_limits<float>::infinity();
  double SpeedSeconds = 0;  // km/h times seconds over the running steps
  std::array<double, kColourCount> MetresByColour{};
};

// The steps that lie inside a stop, k from First to Last: step k runs from
// sample k - 1 to sample k.
struct StoppedSteps {
  int32_t First = 0;
  int32_t Last = 0;
};

// The figures of the samples of `part`; `stopped` holds the stops' steps
// in order, apart from each other.
PartFigures FiguresOf(const std::vector<TSample>& samples, const RunPart& part,
                      const std::vector<StoppedSteps>& stopped) {
  PartFigures figures;
  // The stop that holds or follows the part's first step.
  auto stop = std::lower_bound(stopped.begin(), stopped.end(), part.From,
                               [](const StoppedSteps& steps, int32_t k) { return steps.Last < k; });
  IndicationColour colour = part.ColourBefore;
  for (int32_t k = part.From; k < part.To; ++k) {
    const TSample& s = samples[static_cast<size_t>(k)];
    const TSample& before = samples[static_cast<size_t>(k) - 1];
    // Running backwards is running: speeds and distances count by their size.
    figures.HighestSpeed = std::max(figures.HighestSpeed, std::fabs(s.Speed));
    colour = NextColour(colour, s.IndicationCode);
    figures.MetresByColour[static_cast<int>(colour)] +=
        std::fabs(static_cast<double>(s.Distance) - static_cast<double>(before.Distance));
    // The origin record has no time of its own: the run's time begins at
    // sample 1.
    if (k == 1) continue;
    while (stop != stopped.end() && stop->Last < k) ++stop;
    const bool inStop = stop != stopped.end() && stop->First <= k;
    const int64_t seconds = SecondsBetween(before, s);
    if (inStop) {
      figures.StoppedSeconds += seconds;
    } else {
      figures.RunningSeconds += seconds;
      figures.SpeedSeconds += (std::fabs(static_cast<double>(before.Speed)) + std::fabs(static_cast<double>(s.Speed))) /
                              2 * static_cast<double>(seconds);
    }
  }
  return figures;
}

}  // namespace

RunStatistics StatisticsOf(const std::vector<TSample>& samples, const std::vector<Event>& events) {
  return StatisticsOf(samples, events, 1);
}

RunStatistics StatisticsOf(const std::vector<TSample>& samples, const std::vector<Event>& events, int threads) {
  RunStatistics stats;
  if (samples.size() <= 1) return stats;

  // The steps inside the stops, in order, those of stops that overlap as one.
  std::vector<StoppedSteps> stopped;
  for (const Event& e : events) {
    if (e.Kind != EventKind::Stop) continue;
    ++stats.Stops;
    if (e.LastSample > e.FirstSample) stopped.push_back({e.FirstSample + 1, e.LastSample});
  }
  std::sort(stopped.begin(), stopped.end(),
            [](const StoppedSteps& a, const StoppedSteps& b) { return a.First < b.First; });
  std::size_t kept = 0;
  for (const StoppedSteps& steps : stopped) {
    if (kept > 0 && steps.First <= stopped[kept - 1].Last + 1) {
      stopped[kept - 1].Last = std::max(stopped[kept - 1].Last, steps.Last);
    } else {
      stopped[kept++] = steps;
    }
  }
  stopped.resize(kept);

  const std::vector<RunPart> parts = RunPartsOf(samples, kStatisticsPart, threads);
  std::vector<PartFigures> figures(parts.size());
  auto figure = [&](size_t k) { figures[k] = FiguresOf(samples, parts[k], stopped); };
  if (threads > 1 && parts.size() > 1) {
    WorkerPool(std::min(threads, static_cast<int>(parts.size()))).Run(parts.size(), figure);
  } else {
    for (size_t k = 0; k < parts.size(); ++k) figure(k);
  }

  double speedSeconds = 0;
  stats.HighestSpeed = std::fabs(samples[1].Speed);
  for (const PartFigures& part : figures) {
    stats.RunningSeconds += part.RunningSeconds;
    stats.StoppedSeconds += part.StoppedSeconds;
    stats.HighestSpeed = std::max(stats.HighestSpeed, part.HighestSpeed);
    speedSeconds += part.SpeedSeconds;
    for (int c = 0; c < kColourCount; ++c) stats.MetresByColour[c] += part.MetresByColour[c];
  }
  if (stats.RunningSeconds > 0) stats.AverageMovingSpeed = speedSeconds / static_cast<double>(stats.RunningSeconds);
  return stats;
}

}  // namespace lenta
