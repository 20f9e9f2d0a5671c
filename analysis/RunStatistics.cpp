#include "analysis/RunStatistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "analysis/RunParts.h"
#include "data/WorkerPool.h"

namespace lenta {
namespace {

// The samples of a part of the statistics on several threads.
constexpr std::size_t kStatisticsPart = std::size_t{1} << 16;

// The sums of the figures, each a chain of additions in sample order:
// the metres under each colour, then km/h times seconds over the running
// steps.
constexpr int kSpeedSum = kColourCount;
constexpr int kSums = kColourCount + 1;
using Sums = std::array<double, kSums>;

// The bits of a double's significand after its leading one.
constexpr int kFractionBits = std::numeric_limits<double>::digits - 1;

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
  // some addition fell halfway between two doubles of its start's binade.
  std::array<bool, kSums> Touched{};
  std::array<bool, kSums> Unusable{};
  std::array<bool, kSums> Tie{};
};

// Adds the samples of `part` to `starts` in sample order, one addition at
// a time, exactly as one pass over the run does; `stopped` holds the
// stops' steps in order, apart from each other. With kWatch it also notes
// what moving the result to other starts needs to know.
template <bool kWatch>
PartFigures FiguresOf(const std::vector<TSample>& samples, const RunPart& part,
                      const std::vector<StoppedSteps>& stopped, const Sums& starts) {
  PartFigures figures;
  Sums sums = starts;
  Sums half{};
  if constexpr (kWatch) {
    for (int c = 0; c < kSums; ++c) {
      if (std::isnormal(starts[c])) half[c] = std::ldexp(1.0, std::ilogb(starts[c]) - kFractionBits - 1);
    }
  }
  auto add = [&](int c, double term) {
    const double sum = sums[c] + term;
    if constexpr (kWatch) {
      // The rounding error of the addition, exactly (two-sum).
      const double back = sum - sums[c];
      const double error = (sums[c] - (sum - back)) + (term - back);
      figures.Touched[c] = figures.Touched[c] || !(term == 0 && !std::signbit(term));
      figures.Unusable[c] = figures.Unusable[c] || !std::isfinite(term);
      figures.Tie[c] = figures.Tie[c] || std::fabs(error) == half[c];
    }
    sums[c] = sum;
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

// The end of sum c of a part added up from `guess` as it is from `start`,
// where that follows from the guessed addition: nothing was added to it;
// or both starts lie in one binade of doubles, as does every sum from
// either (the sums only grow), so that each addition rounds alike on the
// grid shifted by the exact difference, a tie too when the shift is an
// even number of steps of the grid.
bool Moved(const PartFigures& guessed, int c, double guess, double start, double& end) {
  if (!guessed.Touched[c]) {
    end = start;
    return true;
  }
  if (guessed.Unusable[c] || !std::isnormal(guess) || !std::isnormal(start) || guess < 0 || start < 0) return false;
  const int exponent = std::ilogb(guess);
  if (std::ilogb(start) != exponent) return false;
  const double beyond = std::ldexp(1.0, exponent + 1);
  const double grid = std::ldexp(1.0, exponent - kFractionBits);
  const double shift = start - guess;  // exact: both on the grid
  const double guessedEnd = guessed.Ends[c];
  if (!(guessedEnd < beyond) || !(guessedEnd + shift < beyond)) return false;
  const bool evenShift = std::fmod(std::fabs(shift) / grid, 2.0) == 0;
  if (guessed.Tie[c] && !evenShift) return false;
  end = guessedEnd + shift;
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
    // at once, which tells roughly where each part's sums start; then from
    // those guesses at once; then, in order, each part's sums are moved to
    // their true starts, or the part is added up again from them where the
    // move would not give the same sums.
    WorkerPool pool(std::min(threads, static_cast<int>(parts.size())));
    std::vector<PartFigures> fromZero(parts.size());
    pool.Run(parts.size(), [&](size_t k) { fromZero[k] = FiguresOf<false>(samples, parts[k], stopped, Sums{}); });
    std::vector<Sums> guesses(parts.size());
    Sums at{};
    for (size_t k = 0; k < parts.size(); ++k) {
      guesses[k] = at;
      for (int c = 0; c < kSums; ++c) at[c] += fromZero[k].Ends[c];
    }
    std::vector<PartFigures> guessed(parts.size());
    pool.Run(parts.size(), [&](size_t k) { guessed[k] = FiguresOf<true>(samples, parts[k], stopped, guesses[k]); });
    for (size_t k = 0; k < parts.size(); ++k) {
      const PartFigures& part = fromZero[k];
      stats.RunningSeconds += part.RunningSeconds;
      stats.StoppedSeconds += part.StoppedSeconds;
      stats.HighestSpeed = std::max(stats.HighestSpeed, part.HighestSpeed);
      Sums ends{};
      bool moved = true;
      for (int c = 0; c < kSums && moved; ++c) moved = Moved(guessed[k], c, guesses[k][c], sums[c], ends[c]);
      sums = moved ? ends : FiguresOf<false>(samples, parts[k], stopped, sums).Ends;
    }
  }
  for (int c = 0; c < kColourCount; ++c) stats.MetresByColour[c] = sums[c];
  if (stats.RunningSeconds > 0) stats.AverageMovingSpeed = sums[kSpeedSum] / static_cast<double>(stats.RunningSeconds);
  return stats;
}

}  // namespace lenta
