#include "data/Arith.h"

#include <cmath>

namespace lenta {

namespace {
// 2^63 is exact in extended precision; the 64-bit range is [-2^63, 2^63).
constexpr Extended kTwo63 = 9223372036854775808.0L;

int64_t ToInt64(Extended whole) {
  if (!(whole >= -kTwo63 && whole < kTwo63)) throw Error::Invalid();
  return static_cast<int64_t>(whole);
}
}  // namespace

int64_t Round(Extended v) {
  if (std::isnan(v) || std::isinf(v)) throw Error::Invalid();
  // Round half to even without depending on the current rounding mode.
  Extended lower = std::floor(v);
  Extended frac = v - lower;  // exact: v and lower share the binade or lower is 0
  Extended result = lower;
  if (frac > 0.5L) {
    result = lower + 1;
  } else if (frac == 0.5L) {
    result = (std::fmod(lower, 2.0L) == 0) ? lower : lower + 1;
  }
  return ToInt64(result);
}

int64_t Trunc(Extended v) {
  if (std::isnan(v) || std::isinf(v)) throw Error::Invalid();
  return ToInt64(std::trunc(v));
}

Extended Divide(Extended a, Extended b) {
  if (b == 0) {
    if (a == 0 || std::isnan(a)) throw Error::Invalid();
    throw Error::DivideByZero();
  }
  return a / b;
}

int64_t IntDiv(int64_t a, int64_t b) {
  if (b == 0) throw Error::IntDivideByZero();
  if (b == -1) return static_cast<int64_t>(0ULL - static_cast<uint64_t>(a));
  return a / b;
}

int64_t IntMod(int64_t a, int64_t b) {
  if (b == 0) throw Error::IntDivideByZero();
  if (b == -1) return 0;
  return a % b;
}

namespace detail {
void ThrowNotSingle(bool notANumber) {
  if (notANumber) throw Error::Invalid();
  throw Error::Overflow();
}
}  // namespace detail

}  // namespace lenta
