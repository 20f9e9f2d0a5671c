/*
 * Compares two runs by the time each took to reach the same kilometres. The constructor of
 * PassageTable records the steps in which a run reached new ground, and At searches those records
 * and interpolates inside the step found. CompareRuns lays multiples of the step over the stretch
 * both tables cover, looks each up in both and measures time from the kilometre where the main run
 * enters that stretch. AlignToMain works apart from the tables: it rewrites the samples of the
 * other run in the main run's distances for drawing.
 */
#include "analysis/Compare.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/Measure.h"
#include "data/Error.h"
#include "data/FixedText.h"
#include "data/SampleBlocks.h"

namespace lenta {

namespace {

// A calibration, where there is one, overrides the CountUp flag.
bool CountsUp(const KmCounting& km) { return km.TrueKm ? km.TrueKm->CountsUp() : km.CountUp; }

std::string StretchText(const KmStretch& stretch) {
  return UnsignedZeroFixedText(stretch.Low, 3) + "–" + UnsignedZeroFixedText(stretch.High, 3);
}

Error NothingInCommon(const PassageTable& main, const PassageTable& other) {
  std::string subject = main.Empty() ? "—" : StretchText(main.Covered());
  subject += ", ";
  subject += other.Empty() ? "—" : StretchText(other.Covered());
  Error error(ErrorKind::Limit, "The runs have no kilometre in common (km " + subject + ")");
  error.SetId(MessageId::RunsNothingInCommon, subject);
  return error;
}

// NaN stays NaN, and a value beyond the range of float becomes an infinity of its sign: 1e39 gives
// plus infinity.
float SingleDistance(Extended metres) {
  if (std::isnan(metres)) return std::numeric_limits<float>::quiet_NaN();
  constexpr Extended kLargest = std::numeric_limits<float>::max();
  if (std::fabs(metres) > kLargest) return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(metres));
  return static_cast<float>(metres);
}

// The first index from 0 to n at which before(i) is false, where before
// holds for a prefix: searched outwards from `hint` in doubling steps, then
// by bisection, so that a lookup near the last one is short.
template <typename Before>
size_t Gallop(size_t n, size_t hint, Before before) {
  // Throughout the search before holds for every index below lo and fails from hi on, with n
  // counting as failed. With hint 10 and a first failure at 14, the probes 11 and 12 hold and 14
  // fails, leaving 13 to 14 for the bisection, which returns 14.
  hint = std::min(hint, n);
  size_t lo = 0;
  size_t hi = n;
  if (hint < n && before(hint)) {
    lo = hint + 1;
    for (size_t step = 1;; step *= 2) {
      const size_t probe = hint + step;
      if (probe >= n) break;
      if (!before(probe)) {
        hi = probe;
        break;
      }
      lo = probe + 1;
    }
  } else {
    hi = hint;
    // The bound step <= hint keeps hint - step from wrapping below zero.
    for (size_t step = 1; step <= hint; step *= 2) {
      const size_t probe = hint - step;
      if (before(probe)) {
        lo = probe + 1;
        break;
      }
      hi = probe;
    }
  }
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (before(mid)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// The multiples of the step that a comparison's rows stand at: from
// Lowest * step to Highest * step, in both runs' common stretch.
struct RowRange {
  KmStretch Common;
  double Lowest = 0;
  double Highest = 0;
  bool Rising = true;  // the main run's kilometres rise
};

std::optional<RowRange> RowsOf(const PassageTable& main, const PassageTable& other, double stepKm) {
  const std::optional<KmStretch> common = CommonStretch(main, other);
  if (!common) return std::nullopt;
  // Multiples of the step a rounding error away from the stretch still
  // belong to it.
  constexpr double kSlack = 1e-9;
  // For a stretch ending at 0.3 and a step of 0.1 the division gives 2.9999999999999996. Without
  // the slack floor would make that 2 and the row at the very end would be lost.
  RowRange range{*common, std::ceil(common->Low / stepKm - kSlack), std::floor(common->High / stepKm + kSlack),
                 main.CountsUp()};
  // A stretch can hold no multiple at all: 10.2 to 10.8 with a step of 1 gives 11 and 10.
  if (!(range.Lowest <= range.Highest)) return std::nullopt;
  return range;
}

// Where the main run enters the stretch: its low end when its kilometres
// rise, else its high end.
double StartOf(const KmStretch& stretch, bool rising) { return rising ? stretch.Low : stretch.High; }

// The absolute values serve a run that goes the other way and passes Km before k0. If it passes Km
// at 100 s and k0 at 220 s it took 120 s, and with 90 s for the main run Delta is 30.
void FillElapsed(CompareRow& row, const Passage& mainStart, const Passage& otherStart) {
  row.MainElapsed = std::fabs(row.Main.Seconds - mainStart.Seconds);
  row.OtherElapsed = std::fabs(row.Other.Seconds - otherStart.Seconds);
  row.Delta = row.OtherElapsed - row.MainElapsed;
}

}  // namespace

bool CountsAlike(const KmCounting& a, const KmCounting& b) {
  // As soon as one side has a calibration, the start kilometres and directions play no part.
  if (a.TrueKm || b.TrueKm) return a.TrueKm == b.TrueKm;
  return a.StartKm == b.StartKm && a.CountUp == b.CountUp;
}

void RequireCommonKm(const PassageTable& main, const PassageTable& other) {
  if (!CommonStretch(main, other)) throw NothingInCommon(main, other);
}

Extended KmOfMetres(const KmCounting& km, Extended metres) {
  if (km.TrueKm) return km.TrueKm->KmAt(metres);
  const Extended start = km.StartKm;
  // From a start of 12.5, 1500 m lead to 14 counting up and to 11 counting down.
  return km.CountUp ? start + metres / 1000 : start - metres / 1000;
}

// The member CountsUp hides the free function of that name, hence the lenta:: in front.
PassageTable::PassageTable(const Run& run, const KmCounting& km) : km_(km), countsUp_(lenta::CountsUp(km)) {
  const auto stored = static_cast<int64_t>(run.Samples.size());
  const auto count = static_cast<int32_t>(std::min<int64_t>(run.SampleCount, stored));
  // Leaves samples_ null, which is what Empty() tests.
  if (count < 2) return;
  const TSample* s = run.Samples.data();
  samples_ = s;
  startTime_ = static_cast<double>(SecondsOfDay(s[1]) % kSecondsPerDay);
  elapsed_.resize(static_cast<size_t>(count));
  // Nearly every step of a run pushes the end it runs towards.
  (countsUp_ ? upward_ : downward_).reserve(static_cast<size_t>(count));
  low_ = high_ = km_.KmOf(s[1].Distance);
  for (int32_t i = 2; i < count; ++i) {
    elapsed_[i] = elapsed_[i - 1] + SecondsBetween(s[i - 1], s[i]);
    const double k = km_.KmOf(s[i].Distance);
    // Only new extremes are recorded, so each list is strictly ordered, as the search in At needs.
    // Kilometres 10.0, 10.2, 10.1, 10.3, 9.9 from sample 1 on put samples 2 and 4 in upward_ and
    // sample 5 in downward_.
    if (k > high_) {
      upward_.push_back({k, i});
      high_ = k;
    } else if (k < low_) {
      downward_.push_back({k, i});
      low_ = k;
    }
  }
}

Passage PassageTable::Between(int32_t sample, double km) const {
  const TSample& a = samples_[sample - 1];
  const TSample& b = samples_[sample];
  const double ka = km_.KmOf(a.Distance);
  const double kb = km_.KmOf(b.Distance);
  // kb lies beyond km and ka short of it, so they differ.
  const double f = std::clamp((km - ka) / (kb - ka), 0.0, 1.0);
  const auto ta = static_cast<double>(elapsed_[sample - 1]);
  const auto tb = static_cast<double>(elapsed_[sample]);
  Passage p;
  // With kilometres 10.1 and 10.3 at 20 s and 24 s, kilometre 10.25 has f = 0.75 and is passed at
  // 23 s.
  p.Seconds = ta + f * (tb - ta);
  p.TimeOfDay = std::fmod(startTime_ + p.Seconds, static_cast<double>(kSecondsPerDay));
  p.Speed = a.Speed + f * (static_cast<double>(b.Speed) - a.Speed);
  return p;
}

std::optional<Passage> PassageTable::At(double km, Cursor& cursor) const {
  // Written as a negation so that a NaN kilometre is turned away too.
  if (Empty() || !(km >= low_ && km <= high_)) return std::nullopt;
  const double first = km_.KmOf(samples_[1].Distance);
  if (km == first) return Passage{0, startTime_, samples_[1].Speed};
  if (km > first) {
    // The search always ends on an entry: km is above the first kilometre and at most high_, which
    // is the Km of the last entry. The same holds downwards with low_.
    cursor.Upward = Gallop(upward_.size(), cursor.Upward, [&](size_t i) { return upward_[i].Km < km; });
    return Between(upward_[cursor.Upward].Sample, km);
  }
  cursor.Downward = Gallop(downward_.size(), cursor.Downward, [&](size_t i) { return downward_[i].Km > km; });
  return Between(downward_[cursor.Downward].Sample, km);
}

std::optional<KmStretch> CommonStretch(const PassageTable& main, const PassageTable& other) {
  if (main.Empty() || other.Empty()) return std::nullopt;
  const KmStretch a = main.Covered();
  const KmStretch b = other.Covered();
  const KmStretch common{std::max(a.Low, b.Low), std::min(a.High, b.High)};
  // Stretches that touch in one kilometre still count as common, with Low equal to High.
  if (!(common.Low <= common.High)) return std::nullopt;
  return common;
}

std::vector<CompareRow> CompareRuns(const PassageTable& main, const PassageTable& other, double stepKm) {
  if (!(stepKm > 0) || !std::isfinite(stepKm)) {
    throw Error(ErrorKind::Limit, "The step must be a positive number of kilometres");
  }
  const std::optional<RowRange> range = RowsOf(main, other, stepKm);
  if (!range) throw NothingInCommon(main, other);
  if (range->Highest - range->Lowest + 1 > static_cast<double>(kMostCompareRows)) {
    throw Error(ErrorKind::Limit, "A step of " + FixedText(stepKm, 3) + " km gives more than " +
                                      std::to_string(kMostCompareRows) + " rows");
  }
  // A stretch from 10.2 to 13.7 with a step of 0.5 has the multiples 21 to 27, which makes 7 rows
  // from 10.5 to 13.5.
  const auto count = static_cast<int64_t>(range->Highest - range->Lowest) + 1;
  std::vector<CompareRow> rows;
  rows.reserve(static_cast<size_t>(count));
  const double k0 = StartOf(range->Common, range->Rising);
  // k0 is an end of the common stretch, so both tables cover it and the results can be read
  // without a test.
  const Passage mainStart = *main.At(k0);
  const Passage otherStart = *other.At(k0);
  // Each table needs a cursor of its own, as the positions are indexes into its own lists. A run
  // that goes the other way only makes the search step backwards.
  PassageTable::Cursor mainAt, otherAt;
  for (int64_t n = 0; n < count; ++n) {
    const double multiple = range->Rising ? range->Lowest + static_cast<double>(n) : range->Highest - static_cast<double>(n);
    CompareRow row;
    // Multiplied afresh for each row, so that rounding errors do not add up along the table.
    row.Km = multiple * stepKm;
    // The slack in RowsOf can let a row stand a hair outside: 3 * 0.1 is 0.30000000000000004,
    // above an end at 0.3. Without the clamp At would find nothing there and its empty result
    // would be read.
    const double at = std::clamp(row.Km, range->Common.Low, range->Common.High);
    row.Main = *main.At(at, mainAt);
    row.Other = *other.At(at, otherAt);
    FillElapsed(row, mainStart, otherStart);
    rows.push_back(row);
  }
  return rows;
}

std::optional<double> CompareStartKm(const PassageTable& main, const PassageTable& other) {
  const std::optional<KmStretch> common = CommonStretch(main, other);
  if (!common) return std::nullopt;
  return StartOf(*common, main.CountsUp());
}

std::optional<CompareRow> RowAt(const PassageTable& main, const PassageTable& other, double k0, double km) {
  const std::optional<Passage> mainStart = main.At(k0);
  const std::optional<Passage> otherStart = other.At(k0);
  const std::optional<Passage> mainHere = main.At(km);
  const std::optional<Passage> otherHere = other.At(km);
  // Unlike in CompareRuns, k0 and km come from the caller and may lie outside either run, so all
  // four lookups are tested.
  if (!mainStart || !otherStart || !mainHere || !otherHere) return std::nullopt;
  CompareRow row;
  row.Km = km;
  row.Main = *mainHere;
  row.Other = *otherHere;
  FillElapsed(row, *mainStart, *otherStart);
  return row;
}

std::vector<CompareRow> CompareRuns(const Run& main, const Run& other, const CompareSettings& settings) {
  // The tables are temporaries that last until the rows are built; the rows hold plain values and
  // refer to neither.
  return CompareRuns(PassageTable(main, settings.Main), PassageTable(other, settings.Other), settings.StepKm);
}

Run AlignToMain(const Run& other, const KmCounting& otherKm, const KmCounting& mainKm) {
  const auto stored = static_cast<int64_t>(other.Samples.size());
  const auto count = static_cast<int32_t>(std::min<int64_t>(other.SampleCount, stored));
  Run aligned;
  aligned.SampleCount = count;
  if (count > 1) {
    const bool same = CountsAlike(otherKm, mainKm);
    auto metres = [&](float d) {
      // The way leads from the other run's distance to its true kilometre and from there to the
      // main run's distance. Runs that count alike skip it, as the round trip could change the
      // last digits.
      return same ? d : SingleDistance(mainKm.MetresOf(KmOfMetres(otherKm, d)));
    };
    aligned.Samples.resize(static_cast<size_t>(count));
    const TSample* from = other.Samples.data();
    TSample* to = aligned.Samples.data();
    if (CountsUp(otherKm) == CountsUp(mainKm)) {
      for (int32_t i = 0; i < count; ++i) {
        to[i] = from[i];
        to[i].Distance = metres(from[i].Distance);
      }
    } else {
      for (int32_t i = 1; i < count; ++i) {
        // Turns the order round but leaves the origin record out: with count 5, to[1] takes
        // from[4] and to[4] takes from[1].
        to[i] = from[count - i];
        to[i].Distance = metres(to[i].Distance);
      }
      // The origin record stands where the aligned run starts.
      to[0] = TSample{};
      to[0].Distance = to[1].Distance;
    }
    for (int32_t i = 1; i < count; ++i) {
      if (to[i].Distance < to[i - 1].Distance) {
        aligned.DistancesNonDecreasing = false;
        break;
      }
    }
  }
  // Comes last because the summary has to be made from the final order and distances.
  aligned.Blocks = SummariseSamples(aligned.Samples);
  return aligned;
}

}  // namespace lenta
