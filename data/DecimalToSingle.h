#pragma once
// A quick way to the single-precision value of a short decimal that gives
// exactly what the extended-precision reading followed by ToSingle gives.
#include <bit>
#include <cstdint>

namespace lenta {

// The largest count of fraction digits handled here: 10^22 is the largest
// power of ten that a double holds exactly.
inline constexpr int kMaxDecimalFractionDigits = 22;
// Whole numbers below this convert to double exactly.
inline constexpr uint64_t kDoubleExactWholeLimit = uint64_t{1} << 53;

namespace detail {
inline constexpr double kDoublePowersOfTen[kMaxDecimalFractionDigits + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
}  // namespace detail

// Sets `out` to ToSingle(digits / 10^fractionDigits formed in extended
// precision) for digits < 2^53 and fractionDigits <= 22, and returns true;
// returns false (leaving `out` alone) in the rare case where the quick way
// cannot tell, and the caller must take the extended route.
//
// Why it is exact: q = digits / 10^fractionDigits is a rational; the
// extended route stores round_single(round_extended(q)), the quick way
// round_single(round_double(q)), one correctly rounded division each since
// both operands are exact in double. Rounding to nearest is monotone and
// keeps every value its precision can hold, and every single and every
// midpoint between two neighbouring singles (25 significant bits) is held
// by both double and extended. So when round_double(q) is no midpoint, it
// lies strictly between the same two neighbouring midpoints as q, and it
// rounds to the same single as q itself. round_extended(q) does the same:
// were it a midpoint m, q would lie within half an extended unit of m, so
// round_double(q) would be m as well. Both routes then give the single
// nearest to q. A double that is a midpoint is refused. The nonzero
// values here (at least 1e-22, below 2^53) are normal singles, whose
// midpoints are the doubles with exactly bit 28 set among the low 29
// significand bits.
inline bool DecimalToSingle(uint64_t digits, int fractionDigits, float& out) {
  constexpr uint64_t kBelowSingle = (uint64_t{1} << 29) - 1;
  constexpr uint64_t kMidpoint = uint64_t{1} << 28;
  const double quotient =
      static_cast<double>(static_cast<int64_t>(digits)) / detail::kDoublePowersOfTen[fractionDigits];
  if ((std::bit_cast<uint64_t>(quotient) & kBelowSingle) == kMidpoint) [[unlikely]] {
    return false;
  }
  out = static_cast<float>(quotient);
  return true;
}

}  // namespace lenta
