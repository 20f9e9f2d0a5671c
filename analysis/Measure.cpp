/*
 * Measures the stretch between two places of a run and turns the result into text. MeasureBetween
 * first fills in the distances, which need no samples, then looks up the sample under each place
 * and derives time, extremes and mean from the samples between them. Values that cannot be had
 * stay unset, and MeasurementTexts shows kNoValue for them.
 */
#include "analysis/Measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/Events.h"
#include "analysis/Place.h"
#include "analysis/Readout.h"
#include "data/FixedText.h"

namespace lenta {

namespace {

// Beyond this a distance or a speed is too large to be rounded and shown.
constexpr Extended kMetresReach = 0x1p62L;

std::string NoValue() { return std::string(kNoValue); }

}  // namespace

int64_t SecondsOfDay(const TSample& sample) { return int64_t{sample.Minutes} * 60 + sample.Seconds; }

std::string DurationText(int64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

Measurement MeasureBetween(const Run& run, int32_t scale, Extended a, Extended b, const Calibration* trueKm) {
  Measurement m;
  m.RecordedMetres = std::fabs(b - a);
  // The absolute value makes the order of a and b, and the direction in which the true kilometres
  // run, irrelevant. The factor turns kilometres into metres.
  m.Metres = trueKm ? std::fabs(trueKm->KmAt(b) - trueKm->KmAt(a)) * 1000 : m.RecordedMetres;
  int32_t first = SampleUnder(run, scale, a);
  int32_t last = SampleUnder(run, scale, b);
  if (first == 0 || last == 0) return m;
  if (first > last) std::swap(first, last);
  m.First = first;
  m.Last = last;
  const TSample* samples = run.Samples.data();
  const int64_t elapsed = SecondsOfDay(samples[last]) - SecondsOfDay(samples[first]);
  // From 23:59:50 to 00:00:10 the difference is 10 - 86390 = -86380. The remainder keeps its minus
  // sign in C++, so a day is added, giving 20, and the second remainder brings sums of a day or
  // more back below it.
  const auto seconds = static_cast<int32_t>((elapsed % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay);
  m.Seconds = seconds;
  // Compares signed speeds, so running backwards counts as lower than standing. The end is one
  // past `last` to include that sample.
  const auto [lowest, highest] = std::minmax_element(samples + first, samples + last + 1,
                                                     [](const TSample& x, const TSample& y) { return x.Speed < y.Speed; });
  m.Lowest = lowest->Speed;
  m.Highest = highest->Speed;

  Extended speedSeconds = 0;  // km/h times seconds
  int64_t stepSeconds = 0;
  for (int32_t k = first + 1; k <= last; ++k) {
    const int64_t step = SecondsBetween(samples[k - 1], samples[k]);
    // A step of 2 s from 40 to 60 km/h adds 50 * 2 = 100; divided by the 2 s it gives a mean of
    // 50.
    speedSeconds += (Extended{samples[k - 1].Speed} + Extended{samples[k].Speed}) / 2 * static_cast<Extended>(step);
    stepSeconds += step;
  }
  if (stepSeconds > 0) {
    const Extended mean = speedSeconds / static_cast<Extended>(stepSeconds);
    // A weighted mean lies between the lowest and the highest; the clamp
    // only takes back the last bit that rounding may add.
    if (std::isfinite(mean)) m.Average = static_cast<double>(std::clamp<Extended>(mean, *m.Lowest, *m.Highest));
  }
  return m;
}

MeasurementText EmptyMeasurementText() { return {NoValue(), NoValue(), NoValue(), NoValue(), NoValue()}; }

MeasurementText MeasurementTexts(const Measurement& m) {
  MeasurementText text = EmptyMeasurementText();
  // Written so that a distance that is not a number fails the test as well and keeps kNoValue.
  if (m.Metres < kMetresReach) text.Distance = KmText(Round(m.Metres));
  if (m.Seconds) text.Time = DurationText(*m.Seconds);
  if (m.Average) text.Average = UnsignedZeroFixedText(*m.Average, 1);
  if (m.Lowest) text.Lowest = SpeedText(*m.Lowest);
  if (m.Highest) text.Highest = SpeedText(*m.Highest);
  return text;
}

}  // namespace lenta
