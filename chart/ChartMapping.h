#pragma once
// The chart coordinate mapping: the column of a distance, rounded as the
// chart rounds (data/ChartRound.h), in a form cheap enough for loops that
// visit every sample of a long run.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "data/Arith.h"
#include "data/ChartRound.h"
#include "data/FloatKey.h"

namespace lenta {

// Round(k * v) for an extended constant k, whose nearest double is kd, and
// a single v, the product in extended precision. As for the columns below,
// the product is estimated in double precision, within 2^-52 of it
// relatively, and only estimates near a half or beyond 2^30 take the
// extended-precision product. With k = 2 the estimate is exact.
inline int64_t RoundProduct(Extended k, double kd, float v) {
  constexpr double kFastLimit = 0x1p30;
  constexpr double kMagic = 0x1.8p52;  // spacing 1 in [2^52, 2^53)
  constexpr double kMaxFraction = 0.5 - 0x1p-17;
  const double estimate = kd * static_cast<double>(v);
  const double biased = estimate + kMagic;
  const double fraction = estimate - (biased - kMagic);
  if (std::fabs(estimate) < kFastLimit && std::fabs(fraction) < kMaxFraction) {
    uint64_t bits = 0;
    uint64_t magicBits = 0;
    std::memcpy(&bits, &biased, sizeof bits);
    std::memcpy(&magicBits, &kMagic, sizeof magicBits);
    return static_cast<int64_t>(bits - magicBits);
  }
  return ChartRound(k * static_cast<Extended>(v));
}

// a + b on 64-bit integers, wrapping instead of overflowing.
constexpr int64_t WrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// a - b on 64-bit integers, wrapping instead of overflowing.
constexpr int64_t WrapSub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// Maps distances in metres to chart columns: X(d) = Offset + Round(d / Scale),
// the quotient formed in extended precision. Scale must not be 0; the chart
// divides by it once before it builds a mapping.
//
// The loops over the samples call this for every sample, so the quotient is
// first estimated in double precision as d * (1 / Scale) + shift, which lies
// within 2^-51 * (|estimate| + |shift|) of the exact value; the extended
// one lies closer still. When the estimate is farther than that from every
// half-way point, both round to the same whole number as the estimate; only
// estimates close to a half (ties among them) and large values take the
// extended-precision division.
class ChartMapping {
 public:
  ChartMapping(int32_t offset, int32_t scale)
      : offset_(offset), scale_(scale), inverse_(1.0 / static_cast<double>(scale)) {}

  // The column of distance d, as a full 64-bit value.
  int64_t X(float d) const { return WrapAdd(offset_, RoundQuotient(d, 0)); }
  // The column with a whole number of pixels added to the quotient before
  // rounding.
  int64_t XShifted(float d, int64_t shift) const { return WrapAdd(offset_, RoundQuotient(d, shift)); }

  // Round(d / Scale + shift) with the quotient and the sum in extended
  // precision.
  int64_t RoundQuotient(float d, int64_t shift) const {
    // Below 2^30, and with |shift| below 2^32, the error bound stays under
    // (2^30 + 2^32) * 2^-51 < 2^-17.
    constexpr double kFastLimit = 0x1p30;
    constexpr double kMagic = 0x1.8p52;  // spacing 1 in [2^52, 2^53)
    constexpr double kMaxFraction = 0.5 - 0x1p-17;
    const double estimate = static_cast<double>(d) * inverse_ + static_cast<double>(shift);
    const double biased = estimate + kMagic;
    const double fraction = estimate - (biased - kMagic);
    if (std::fabs(estimate) < kFastLimit && std::fabs(fraction) < kMaxFraction &&
        (shift < 0x100000000LL && shift > -0x100000000LL)) {
      uint64_t bits = 0;
      uint64_t magicBits = 0;
      std::memcpy(&bits, &biased, sizeof bits);
      std::memcpy(&magicBits, &kMagic, sizeof magicBits);
      return static_cast<int64_t>(bits - magicBits);
    }
    return ChartRound(static_cast<Extended>(d) / scale_ + static_cast<Extended>(shift));
  }

  int32_t Scale() const { return static_cast<int32_t>(scale_); }

 private:
  int64_t offset_;
  Extended scale_;
  double inverse_;
};

// The columns of one trace: Offset + Round(d / Scale + Before) + After, a
// shift entering before the rounding and one after it.
struct TraceColumns {
  const ChartMapping& Map;
  int64_t Before = 0;
  int64_t After = 0;

  int64_t operator()(float d) const { return WrapAdd(Map.XShifted(d, Before), After); }
};

// The distances whose trace column lies from `lowest` to `limit`, within a
// range where working the column out can neither fail nor wrap: the trace
// loops pass over such samples without working out their columns. The
// columns grow (or, for a negative scale, fall) with the distance, so these
// distances form one interval of floats, whose ends are found by bisection
// with the exact column. A default LeftSkip passes over nothing.
class LeftSkip {
 public:
  static constexpr int64_t kNoLowest = std::numeric_limits<int64_t>::min();

  LeftSkip() = default;
  LeftSkip(const ChartMapping& map, int64_t after, int64_t limit) : LeftSkip(TraceColumns{map, 0, after}, limit) {}
  LeftSkip(const TraceColumns& columns, int64_t limit, int64_t lowest = kNoLowest) {
    // Shifts this far out are not met on a chart; nothing is passed over.
    constexpr int64_t kShiftReach = int64_t{1} << 40;
    if (columns.Before >= kShiftReach || columns.Before <= -kShiftReach || columns.After >= kShiftReach ||
        columns.After <= -kShiftReach) {
      return;
    }
    // Within 2^59 * |Scale| the quotient stays below 2^60 in magnitude.
    const Extended reach = 0x1p59L * std::fabs(static_cast<Extended>(columns.Map.Scale()));
    const uint32_t safeLo = FloatKey(static_cast<float>(-reach));
    const uint32_t safeHi = FloatKey(static_cast<float>(reach));
    // The first key in [safeLo, safeHi] at which `reached` turns true, one
    // past safeHi when it never does; `reached` turns true once at most.
    auto firstKey = [&](auto reached) {
      uint32_t lo = safeLo;
      uint32_t hi = safeHi + 1;
      while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (reached(columns(FloatOfKey(mid)))) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      return lo;
    };
    // Without a lowest column, the interval reaches the end of the range.
    const bool bounded = lowest != kNoLowest;
    uint32_t from = safeLo;
    uint32_t to = safeHi + 1;
    if (columns.Map.Scale() > 0) {
      if (bounded) from = firstKey([&](int64_t x) { return x >= lowest; });
      to = firstKey([&](int64_t x) { return x > limit; });
    } else {
      from = firstKey([&](int64_t x) { return x <= limit; });
      if (bounded) to = firstKey([&](int64_t x) { return x < lowest; });
    }
    first_ = from;
    span_ = to > from ? to - from : 0;
  }

  bool Skips(float d) const { return FloatKey(d) - first_ < span_; }
  // Whether it passes over every float whose key lies from `low` to `high`.
  bool SkipsAll(uint32_t low, uint32_t high) const { return low - first_ < span_ && high - first_ < span_; }

 private:
  uint32_t first_ = 0;
  uint32_t span_ = 0;
};

}  // namespace lenta
