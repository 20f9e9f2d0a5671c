#pragma once
// Arithmetic with the system's rules. Extended precision is long double with
// a 64-bit significand; every check is explicit, so no floating-point trap
// or compiler flag changes what happens.
#include <cstdint>
#include <limits>

#include "data/Error.h"

namespace lenta {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "extended precision needs the x87 80-bit long double (64-bit significand)");
static_assert(std::numeric_limits<float>::is_iec559, "single precision must be IEEE 754");

// Nearest whole number, halves to the even neighbour, as a signed 64-bit
// integer. NaN, infinities and values whose rounded result lies outside the
// 64-bit range are "Invalid floating point operation".
int64_t Round(Extended v);
// Drops the fraction toward zero; invalid under the same rules as Round.
int64_t Trunc(Extended v);
// a / b in extended precision: x / 0 is "Floating point division by zero",
// 0 / 0 (and NaN / 0) "Invalid floating point operation".
Extended Divide(Extended a, Extended b);
// Integer div and mod with truncation toward zero (the remainder takes the
// sign of the dividend); a zero divisor is "Division by zero".
// INT64_MIN div -1 wraps to INT64_MIN and its mod is 0.
int64_t IntDiv(int64_t a, int64_t b);
int64_t IntMod(int64_t a, int64_t b);
namespace detail {
// Reports a value that single precision cannot hold (out of line, so that
// the inline store stays small).
[[noreturn]] void ThrowNotSingle(bool notANumber);
}  // namespace detail

// Stores into single precision, rounding to nearest with ties to even.
// A value that rounds beyond the single range (infinities included) is
// "Floating point overflow"; NaN is "Invalid floating point operation";
// tiny values become denormals or zero silently.
inline float ToSingle(Extended v) {
  const float f = static_cast<float>(v);
  // One comparison lets every finite single pass; NaN fails it too.
  if (!(f <= std::numeric_limits<float>::max() && f >= -std::numeric_limits<float>::max())) [[unlikely]] {
    detail::ThrowNotSingle(f != f);
  }
  return f;
}

// Two's complement wrap of a 64-bit value into 32 bits.
constexpr int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
// The low 16 bits, as stored into a 16-bit field.
constexpr uint16_t Low16(int64_t v) { return static_cast<uint16_t>(static_cast<uint64_t>(v)); }

}  // namespace lenta
