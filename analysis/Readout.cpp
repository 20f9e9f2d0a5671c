#include "analysis/Readout.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "data/Arith.h"
#include "data/ChartRound.h"
#include "data/FixedText.h"
#include "data/FloatKey.h"
#include "data/SampleBlocks.h"

namespace lenta {

namespace {

// Round(d / Scale) with the quotient held within +-2^62, so that it never
// fails (infinities included).
int64_t Column(float d, Extended scale) {
  constexpr Extended kReach = 0x1p62L;
  const Extended q = static_cast<Extended>(d) / scale;
  if (q >= kReach) return int64_t{1} << 62;
  if (q <= -kReach) return -(int64_t{1} << 62);
  return ChartRound(q);
}

// Where a distance's column lies against one column: the two keys at which
// the side changes, found once by bisection, so that a scan compares keys
// only. Along rising keys the column never falls for a positive scale and
// never rises for a negative one.
class ColumnSides {
 public:
  // `target` is the mouse column less the offset.
  ColumnSides(int32_t scale, int64_t target) : rising_(scale > 0) {
    const Extended s = scale;
    if (rising_) {
      atOrPast_ = FirstKey([&](float d) { return Column(d, s) >= target; });
      past_ = FirstKey([&](float d) { return Column(d, s) > target; });
    } else {
      atOrPast_ = FirstKey([&](float d) { return Column(d, s) <= target; });
      past_ = FirstKey([&](float d) { return Column(d, s) < target; });
    }
  }

  // -1 left of the column, 0 at it, +1 right of it.
  int Side(float d) const {
    const uint32_t key = FloatKey(d);
    const int beyond = rising_ ? 1 : -1;
    if (key < atOrPast_) return -beyond;
    return key < past_ ? 0 : beyond;
  }

  bool Rising() const { return rising_; }
  // Keys below this lie on one side of the column (left for a rising
  // scale), keys from PastKey() on on the other.
  uint32_t AtOrPastKey() const { return atOrPast_; }
  uint32_t PastKey() const { return past_; }

 private:
  // The first key from -infinity to +infinity at which `reached` turns
  // true, or one past +infinity when it never does.
  template <class Pred>
  static uint32_t FirstKey(Pred reached) {
    uint32_t lo = FloatKey(-std::numeric_limits<float>::infinity());
    uint32_t hi = FloatKey(std::numeric_limits<float>::infinity()) + 1;
    while (lo < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      if (reached(FloatOfKey(mid))) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  }

  bool rising_;
  uint32_t atOrPast_ = 0;
  uint32_t past_ = 0;
};

// Whether the stretch from a column on side `before` to one on side `at`
// holds the mouse column: the start is left out, the end taken in; for
// sample 1's stretch, which begins at the column of distance 0, the start
// is taken in too.
bool HoldsFirst(int before, int at) { return (before <= 0 && at >= 0) || (before >= 0 && at <= 0); }

int32_t LastIndex(const Run& run) {
  const auto stored = static_cast<int64_t>(run.Samples.size());
  return static_cast<int32_t>(std::min<int64_t>(run.SampleCount, stored)) - 1;
}

// The mouse column less the offset, or nothing when it lies so far out that
// no column can reach it.
std::optional<int64_t> Target(int32_t offset, int64_t X) {
  constexpr int64_t kFar = int64_t{1} << 62;
  if (X >= kFar || X <= -kFar) return std::nullopt;
  return X - offset;
}

// The run's block summary where it covers the run, else nothing.
const SampleBlock* UsableBlocks(const Run& run) {
  return run.Blocks.Covers(run.Samples) ? run.Blocks.Blocks.data() : nullptr;
}

// Whether keys from `low` to `high` lie on both sides of `key`.
bool Spans(uint32_t low, uint32_t high, uint32_t key) { return low < key && key <= high; }

// The last sample from 2 on whose stretch holds the column, else sample 1 if
// its stretch does, else 0. In keys alone, a stretch holds the column when
// it starts on one side of it and ends at it or on the other side,
// whichever way the scale runs. The stretches are visited by the blocks of
// the summary, from the last: where `blocks` is given, a block whose keys,
// with its first stretch's start, do not lie on both sides of one of the
// two keys of ColumnSides holds no such stretch and is passed over. Each
// block left is first tested without a branch, so that the compiler can
// vectorise the test; only the block with a hit is searched for it.
int32_t Scan(const Run& run, const ColumnSides& sides, int32_t last, const SampleBlock* blocks) {
  const TSample* samples = run.Samples.data();
  const uint32_t near = sides.AtOrPastKey();
  const uint32_t far = sides.PastKey();
  auto holds = [near, far](float before, float at) {
    const uint32_t kb = FloatKey(before);
    const uint32_t ka = FloatKey(at);
    return ((kb < near) & (ka >= near)) | ((kb >= far) & (ka < far));
  };
  for (int32_t b = last / kSampleBlock; b >= 0; --b) {
    // In 64 bits: the last block's end lies beyond the 32-bit range for a
    // run of nearly as many samples as its count holds.
    const int64_t blockStart = int64_t{b} * kSampleBlock;
    const auto begin = static_cast<int32_t>(std::max<int64_t>(2, blockStart));
    const auto end = static_cast<int32_t>(std::min<int64_t>(last, blockStart + kSampleBlock - 1));
    if (begin > end) continue;
    if (blocks != nullptr) {
      const uint32_t start = FloatKey(samples[begin - 1].Distance);
      const uint32_t low = std::min(blocks[b].LowKey, start);
      const uint32_t high = std::max(blocks[b].HighKey, start);
      if (!Spans(low, high, near) && !Spans(low, high, far)) continue;
    }
    bool any = false;
    for (int32_t i = begin; i <= end; ++i) any |= holds(samples[i - 1].Distance, samples[i].Distance);
    if (!any) continue;
    for (int32_t i = end; i >= begin; --i) {
      if (holds(samples[i - 1].Distance, samples[i].Distance)) return i;
    }
  }
  return HoldsFirst(sides.Side(samples[0].Distance), sides.Side(samples[1].Distance)) ? 1 : 0;
}

char* Put(char* p, char* end, uint64_t v) { return std::to_chars(p, end, v).ptr; }

}  // namespace

int32_t SampleAt(const Run& run, int32_t scale, int32_t offset, int64_t X) {
  const int32_t last = LastIndex(run);
  if (last < 1 || scale == 0) return 0;
  const std::optional<int64_t> target = Target(offset, X);
  if (!target) return 0;
  const ColumnSides sides(scale, *target);
  if (!run.DistancesNonDecreasing) return Scan(run, sides, last, UsableBlocks(run));
  // The distances never fall, so the sides run from behind the column to
  // beyond it: the first sample at or beyond it ends the stretch that
  // holds the column.
  const int behindSide = sides.Rising() ? -1 : 1;
  const TSample* first = run.Samples.data() + 1;
  const TSample* end = run.Samples.data() + last + 1;
  const TSample* found =
      std::partition_point(first, end, [&](const TSample& s) { return sides.Side(s.Distance) == behindSide; });
  if (found == end) return 0;
  if (found == first) return HoldsFirst(sides.Side(run.Samples[0].Distance), sides.Side(found->Distance)) ? 1 : 0;
  return static_cast<int32_t>(found - run.Samples.data());
}

int32_t SampleAtByScan(const Run& run, int32_t scale, int32_t offset, int64_t X) {
  const int32_t last = LastIndex(run);
  if (last < 1 || scale == 0) return 0;
  const std::optional<int64_t> target = Target(offset, X);
  if (!target) return 0;
  return Scan(run, ColumnSides(scale, *target), last, nullptr);
}

Readout EmptyReadout() {
  const std::string none(kNoValue);
  return {none, none, none, none, none, none};
}

Readout ReadoutAt(const Run& run, const KmGrid& grid, int64_t X) {
  try {
    Readout readout = EmptyReadout();
    if (const std::optional<int64_t> metres = grid.MetresAt(X)) readout.Km = KmText(*metres);
    if (const int32_t i = SampleAt(run, grid.Scale(), grid.Offset(), X); i > 0) {
      const TSample& s = run.Samples[static_cast<size_t>(i)];
      readout.Time = TimeText(s);
      readout.Speed = SpeedText(s.Speed);
      readout.Aux = AuxText(s.AuxValue);
      readout.Code = std::to_string(s.IndicationCode);
      readout.Step = std::to_string(s.StepValue);
    }
    return readout;
  } catch (...) {
    // Only running out of memory gets here; the readout then shows nothing.
    return EmptyReadout();
  }
}

std::string KmText(int64_t metres) {
  const uint64_t magnitude = metres < 0 ? 0 - static_cast<uint64_t>(metres) : static_cast<uint64_t>(metres);
  char text[32];
  char* const end = text + sizeof text;
  char* p = text;
  if (metres < 0) *p++ = '-';
  p = Put(p, end, magnitude / 1000);
  *p++ = '.';
  const uint64_t rest = magnitude % 1000;
  *p++ = static_cast<char>('0' + rest / 100);
  *p++ = static_cast<char>('0' + rest / 10 % 10);
  *p++ = static_cast<char>('0' + rest % 10);
  return {text, p};
}

std::string SpeedText(float kmh) { return UnsignedZeroFixedText(static_cast<double>(kmh), 1); }

std::string AuxText(float value) {
  if (value == 0) return "0";
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

}  // namespace lenta
