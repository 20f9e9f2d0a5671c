#include "analysis/Measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/Place.h"
#include "chart/Readout.h"

namespace lenta {

namespace {

// Metres per second to tenths of a km/h: 3.6 km/h per m/s, ten tenths each.
constexpr Extended kTenthsKmhPerMetrePerSecond = 36;

// Beyond this a distance or a speed is too large to be rounded and shown.
constexpr Extended kMetresReach = 0x1p62L;

std::string NoValue() { return std::string(kNoValue); }

std::string TenthsText(int64_t tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

}  // namespace

int64_t SecondsOfDay(const TSample& sample) { return int64_t{sample.Minutes} * 60 + sample.Seconds; }

std::string DurationText(int64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

Measurement MeasureBetween(const RunState& state, Extended a, Extended b) {
  Measurement m;
  m.Metres = std::fabs(b - a);
  int32_t first = SampleUnder(state, a);
  int32_t last = SampleUnder(state, b);
  if (first == 0 || last == 0) return m;
  if (first > last) std::swap(first, last);
  m.First = first;
  m.Last = last;
  const TSample* samples = state.Samples.data();
  const int64_t elapsed = SecondsOfDay(samples[last]) - SecondsOfDay(samples[first]);
  const auto seconds = static_cast<int32_t>((elapsed % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay);
  m.Seconds = seconds;
  if (seconds != 0) {
    const Extended tenths = m.Metres * kTenthsKmhPerMetrePerSecond / seconds;
    if (tenths < kMetresReach) m.AverageTenths = Round(tenths);
  }
  const auto [lowest, highest] = std::minmax_element(samples + first, samples + last + 1,
                                                     [](const TSample& x, const TSample& y) { return x.Speed < y.Speed; });
  m.Lowest = lowest->Speed;
  m.Highest = highest->Speed;
  return m;
}

MeasurementText EmptyMeasurementText() { return {NoValue(), NoValue(), NoValue(), NoValue(), NoValue()}; }

MeasurementText MeasurementTexts(const Measurement& m) {
  MeasurementText text = EmptyMeasurementText();
  if (m.Metres < kMetresReach) text.Distance = KmText(Round(m.Metres));
  if (m.Seconds) text.Time = DurationText(*m.Seconds);
  if (m.AverageTenths) text.Average = TenthsText(*m.AverageTenths);
  if (m.Lowest) text.Lowest = SpeedText(*m.Lowest);
  if (m.Highest) text.Highest = SpeedText(*m.Highest);
  return text;
}

}  // namespace lenta
