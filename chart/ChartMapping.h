#pragma once
// The chart coordinate mapping: the column of a distance and the rounding
// that the chart applies to it, in a form cheap enough for loops that visit
// every sample of a long run.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "data/Arith.h"

namespace lenta {

// Round (halves to the even neighbour) inlined for the values a chart meets.
// Below 2^61 in magnitude, adding 1.5 * 2^63 moves v into the binade
// [2^63, 2^64), whose spacing is exactly 1: the addition itself rounds v to a
// whole number, halves to even, and the 64-bit significand of the sum is that
// whole number plus 1.5 * 2^63. Reading the significand avoids the costly
// switch of the rounding mode that converting an extended value to an
// integer takes. This needs the default round-to-nearest mode, which nothing
// in the program changes. Other values, NaN and infinities go to Round,
// which reports them.
inline int64_t ChartRound(Extended v) {
  constexpr Extended kLimit = 0x1p61L;
  constexpr Extended kMagic = 0x1.8p63L;
  if (v > -kLimit && v < kLimit) {
    const Extended biased = v + kMagic;
    uint64_t significand = 0;
    std::memcpy(&significand, &biased, sizeof significand);
    return static_cast<int64_t>(significand - 0xC000000000000000ull);
  }
  return Round(v);
}

// a + b on 64-bit integers, wrapping instead of overflowing.
constexpr int64_t WrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// Maps distances in metres to chart columns: X(d) = Offset + Round(d / Scale),
// the quotient formed in extended precision. Scale must not be 0; the chart
// divides by it once before it builds a mapping.
//
// The loops over the samples call this for every sample, so the quotient is
// first estimated in double precision as d * (1 / Scale), which is within
// 2^-51 of the true quotient relatively. When that estimate lies farther
// than the error bounds from every half-way point, the true quotient and its
// extended-precision value round to the same whole number as the estimate;
// only estimates close to a half (a tie among them) and very large values
// take the extended-precision division.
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
    constexpr double kFastLimit = 0x1p40;
    constexpr double kMagic = 0x1.8p52;  // spacing 1 in [2^52, 2^53)
    constexpr double kRelativeError = 0x1p-50;
    const auto shiftD = static_cast<double>(shift);
    const double estimate = static_cast<double>(d) * inverse_ + shiftD;
    const double magnitude = std::fabs(estimate);
    if (magnitude < kFastLimit) {
      const double whole = (estimate + kMagic) - kMagic;
      const double margin = (magnitude + std::fabs(shiftD) + 1.0) * kRelativeError;
      if (std::fabs(estimate - whole) < 0.5 - margin) return static_cast<int64_t>(whole);
    }
    return ChartRound(static_cast<Extended>(d) / scale_ + static_cast<Extended>(shift));
  }

 private:
  int64_t offset_;
  Extended scale_;
  double inverse_;
};

}  // namespace lenta
