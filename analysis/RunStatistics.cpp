#include "analysis/RunStatistics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "analysis/RunParts.h"
#include "data/WorkerPool.h"

namespace lenta {
namespace {

// The samples of a part of the statistics on several threads: small, as
// a part whose sums might round is added up again on one thread.
constexpr std::size_t kStatisticsPart = std::size_t{1} << 12;

// The sums of the figures, each a chain of additions in sample order:
// the metres under each colour, then km/h times seconds over the running
// steps.
constexpr int kSpeedSum = kColourCount;
constexpr int kSums = kColourCount + 1;
using Sums = std::array<double, kSums>;

// The lowest bit a double's significand may hold: that of a subnormal.
constexpr int kLowestBit = std::numeric_limits<double>::min_exponent - std::numeric_limits<double>::digits;
// The bits of a double's significand.
constexpr int kSignificandBits = std::numeric_limits<double>::digits;

// The place of the lowest set bit of a finite, nonzero double: it is a
// whole multiple of 2 to that power.
int LowestBit(double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  constexpr int kFraction = kSignificandBits - 1;
  const uint64_t fraction = bits & ((uint64_t{1} << kFraction) - 1);
  const int biased = static_cast<int>((bits >> kFraction) & 0x7FF);
  const uint64_t significand = biased == 0 ? fraction : fraction | (uint64_t{1} << kFraction);
  const int exponent = biased == 0 ? kLowestBit : biased - 1 + kLowestBit;
  return exponent + std::countr_zero(significand);
}

// The steps that lie inside a stop, k from First to Last: step k runs from
// sample k - 1 to sample k.
struct StoppedSteps {
  int32_t First = 0;
  int32_t Last = 0;
};

// What adding up a part from given starts found.
struct PartFigures {
  int64_t RunningSeconds = 0;
  int64_t StoppedSeconds = 0;
  // No sample has been taken while -infinity; a NaN never enters it.
  float HighestSpeed = -std::numeric_limits<float>::infinity();
  Sums Ends{};
  // Per sum: something other than +0 was added; something not finite was;
  // the lowest bit of what was added.
  std::array<bool, kSums> Touched{};
  std::array<bool, kSums> Unusable{};
  std::array<int, kSums> Lowest{};
};

// Adds the samples of `part` to `starts` in sample order, one addition at
// a time, exactly as one pass over the run does; `stopped` holds the
// stops' steps in order, apart from each other. With kWatch it also notes
// what adding the same to another start needs to know.
template <bool kWatch>
PartFigures FiguresOf(const std::vector<TSample>& samples, const RunPart& part,
                      const std::vector<StoppedSteps>& stopped, const Sums& starts) {
  PartFigures figures;
  Sums sums = starts;
  if constexpr (kWatch) figures.Lowest.fill(std::numeric_limits<int>::max());
  auto add = [&](int c, double term) {
    if constexpr (kWatch) {
      if (!(term == 0 && !std::signbit(term))) {
        figures.Touched[c] = true;
        if (std::isfinite(term) && term > 0) {
          figures.Lowest[c] = std::min(figures.Lowest[c], LowestBit(term));
        } else {
          figures.Unusable[c] = true;
        }
      }
    }
    sums[c] += term;
  };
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
    add(static_cast<int>(colour), std::fabs(static_cast<double>(s.Distance) - static_cast<double>(before.Distance)));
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
      add(kSpeedSum, (std::fabs(static_cast<double>(before.Speed)) + std::fabs(static_cast<double>(s.Speed))) / 2 *
                         static_cast<double>(seconds));
    }
  }
  figures.Ends = sums;
  return figures;
}

// The end of sum c of a part from `start`, where it follows from the part
// added up from zero: nothing was added to it; or the start and every term
// are multiples of 2^L, positive, and add up to less than 2^(L + 53). Then
// every sum along the way is a double and each addition exact, in any
// order. The sums only grow, and rounding keeps their order, so the last
// sum tells.
bool Continued(const PartFigures& fromZero, int c, double start, double& end) {
  if (!fromZero.Touched[c]) {
    end = start;
    return true;
  }
  if (fromZero.Unusable[c] || !(start >= 0)) return false;
  const int lowest = start == 0 ? fromZero.Lowest[c] : std::min(fromZero.Lowest[c], LowestBit(start));
  const double sum = start + fromZero.Ends[c];
  if (!(sum < std::ldexp(1.0, lowest + kSignificandBits))) return false;
  end = sum;
  return true;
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

  const std::size_t partSamples = threads > 1 ? kStatisticsPart : samples.size();
  const std::vector<RunPart> parts = RunPartsOf(samples, partSamples, threads);
  Sums sums{};
  stats.HighestSpeed = std::fabs(samples[1].Speed);
  if (parts.size() <= 1) {
    const PartFigures whole = FiguresOf<false>(samples, parts.at(0), stopped, sums);
    stats.RunningSeconds = whole.RunningSeconds;
    stats.StoppedSeconds = whole.StoppedSeconds;
    stats.HighestSpeed = std::max(stats.HighestSpeed, whole.HighestSpeed);
    sums = whole.Ends;
  } else {
    // Each sum is one chain of additions. The parts are added up from zero
    // at once; then, in order, each part's sums are carried on from the
    // sums before it where that gives the chain's own sums, or the part is
    // added up again from them where it may not.
    WorkerPool pool(std::min(threads, static_cast<int>(parts.size())));
    std::vector<PartFigures> fromZero(parts.size());
    pool.Run(parts.size(), [&](size_t k) { fromZero[k] = FiguresOf<true>(samples, parts[k], stopped, Sums{}); });
    for (size_t k = 0; k < parts.size(); ++k) {
      const PartFigures& part = fromZero[k];
      stats.RunningSeconds += part.RunningSeconds;
      stats.StoppedSeconds += part.StoppedSeconds;
      stats.HighestSpeed = std::max(stats.HighestSpeed, part.HighestSpeed);
      Sums ends{};
      bool carried = true;
      for (int c = 0; c < kSums && carried; ++c) carried = Continued(part, c, sums[c], ends[c]);
      sums = carried ? ends : FiguresOf<false>(samples, parts[k], stopped, sums).Ends;
    }
  }
  for (int c = 0; c < kColourCount; ++c) stats.MetresByColour[c] = sums[c];
  if (stats.RunningSeconds > 0) stats.AverageMovingSpeed = sums[kSpeedSum] / static_cast<double>(stats.RunningSeconds);
  return stats;
}

}  // namespace lenta
