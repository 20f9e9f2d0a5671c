#pragma once
// The rounding of the chart's columns and labels, shared by the chart, the
// kilometre grid and the lookups that read the chart back.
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

}  // namespace lenta
