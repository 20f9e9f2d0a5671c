/*
 * Gathers the figures of one run: FindEvents supplies the events that the statistics are computed
 * from, and CodesOf makes a separate pass for the indication codes. A run with nothing after its
 * origin record returns early with 0 samples and the other figures at their defaults.
 */
#include "analysis/RunFigures.h"

#include <algorithm>
#include <bitset>

#include "data/TimeText.h"
#include "data/WorkerPool.h"

namespace lenta {
namespace {

// The indication codes that the samples 1 .. size - 1 carry, found in parts
// on up to `threads` threads.
std::bitset<65536> CodesOf(const std::vector<TSample>& samples, int threads) {
  constexpr size_t kPart = size_t{1} << 20;
  const size_t count = samples.size();
  // Rounded up, leaving out sample 0: 1048577 samples after it make two parts, 1 .. 1048576 and
  // 1048577 alone.
  const size_t parts = (count - 1 + kPart - 1) / kPart;
  // Each part fills a set of its own, so the threads share no bits and need no lock; codes[0] must
  // exist even without parts.
  std::vector<std::bitset<65536>> codes(std::max<size_t>(parts, 1));
  auto collect = [&](size_t k) {
    const size_t to = std::min(count, 1 + (k + 1) * kPart);
    for (size_t i = 1 + k * kPart; i < to; ++i) codes[k].set(samples[i].IndicationCode);
  };
  if (threads > 1 && parts > 1) {
    WorkerPool(std::min(threads, static_cast<int>(parts))).Run(parts, collect);
  } else {
    for (size_t k = 0; k < parts; ++k) collect(k);
  }
  for (size_t k = 1; k < codes.size(); ++k) codes[0] |= codes[k];
  return codes[0];
}

}  // namespace

RunFigures FiguresOf(const Run& run, const EventThresholds& thresholds, int threads) {
  RunFigures figures;
  const size_t count = run.Samples.size() - 1;
  figures.Samples = static_cast<int64_t>(count);
  if (count == 0) return figures;
  EventSettings settings;
  settings.Thresholds = thresholds;
  figures.Statistics = StatisticsOf(run.Samples, FindEvents(run.Samples, settings, threads), threads);
  const std::bitset<65536> codes = CodesOf(run.Samples, threads);
  // Walking the set upwards gives the codes in ascending order, each once.
  for (size_t code = 0; code < codes.size(); ++code) {
    if (codes.test(code)) figures.IndicationCodes.push_back(static_cast<uint16_t>(code));
  }
  figures.FirstTime = TimeText(run.Samples[1]);
  figures.LastTime = TimeText(run.Samples[count]);
  figures.Length = run.Samples[count].Distance;
  return figures;
}

}  // namespace lenta
