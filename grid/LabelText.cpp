/*
 * Writes integers and single-precision values as decimal characters into a caller's buffer. Digits
 * come out last first into a local array and are then copied in reverse; no terminating zero is
 * written, so the returned length is the one sign of where the text ends.
 */
#include "grid/LabelText.h"

#include <cmath>
#include <string_view>

#include "data/Arith.h"
#include "data/ChartRound.h"

namespace lenta {

size_t FormatInt(int64_t v, char* buf) {
  char digits[kIntTextSize];
  size_t n = 0;
  // Negating as unsigned keeps the lowest int64_t defined, as its magnitude 2^63 does not fit the
  // signed type.
  uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  size_t len = 0;
  if (v < 0) buf[len++] = '-';
  while (n > 0) buf[len++] = digits[--n];
  return len;
}

size_t FormatWhole(float v, char* buf) {
  if (std::isnan(v)) {
    constexpr std::string_view kNan = "NAN";
    return kNan.copy(buf, kNan.size());
  }
  if (std::isinf(v)) {
    const std::string_view inf = v < 0 ? "-INF" : "INF";
    return inf.copy(buf, inf.size());
  }
  const Extended e = v;
  if (std::fabs(e) < 0x1p62L) return FormatInt(ChartRound(e), buf);
  // Beyond 2^62 every single is a whole number below 2^128, written out
  // exactly from its significand and exponent.
  int exponent = 0;
  const float fraction = std::frexp(std::fabs(v), &exponent);
  // The fraction lies in [0.5, 1), so 24 bits hold it exactly. For 2^62 the exponent is 63 and the
  // shift below 39.
  const auto significand = static_cast<uint32_t>(std::ldexp(fraction, 24));
  unsigned __int128 magnitude = static_cast<unsigned __int128>(significand) << (exponent - 24);
  char digits[kFloatTextSize];
  size_t n = 0;
  while (magnitude != 0) {
    digits[n++] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  }
  size_t len = 0;
  if (v < 0) buf[len++] = '-';
  while (n > 0) buf[len++] = digits[--n];
  return len;
}

}  // namespace lenta
