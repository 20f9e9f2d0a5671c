#include "data/NumberReading.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace lenta {

namespace {

constexpr int kMaxHexDigits = 8;  // significant digits of a 32-bit pattern
constexpr uint64_t kInt32Magnitude = 2147483648ULL;  // |INT32_MIN|

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The part of a whole-number text both integer readings share: where the
// digits start after the blanks, the sign and the prefix.
struct IntHead {
  bool negative = false;
  bool hex = false;
  std::size_t digits = 0;  // index of the first digit
};

IntHead ReadIntHead(std::string_view text) {
  IntHead head;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    head.negative = text[i] == '-';
    ++i;
  }
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    head.hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    head.hex = true;
    i += 2;
  }
  head.digits = i;
  return head;
}

// Reads the longest run of digits after the head whose value stays within
// the reading's range: the signed 32-bit range for decimal digits, eight
// significant digits for hexadecimal ones. `end` receives the index after
// the last digit taken. Returns the value with its sign.
int32_t ReadIntDigits(std::string_view text, const IntHead& head, std::size_t& end) {
  std::size_t i = head.digits;
  if (head.hex) {
    uint32_t pattern = 0;
    int significant = 0;
    for (; i < text.size(); ++i) {
      const int d = HexValue(text[i]);
      if (d < 0) break;
      if (significant > 0 || d != 0) {
        if (significant == kMaxHexDigits) break;
        ++significant;
      }
      pattern = pattern << 4 | static_cast<uint32_t>(d);
    }
    end = i;
    // A "-" negates the signed reading of the pattern, wrapping as 32-bit
    // arithmetic does.
    const uint32_t value = head.negative ? 0U - pattern : pattern;
    return static_cast<int32_t>(value);
  }
  const uint64_t limit = head.negative ? kInt32Magnitude : kInt32Magnitude - 1;
  uint64_t magnitude = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const uint64_t next = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
    if (next > limit) break;
    magnitude = next;
  }
  end = i;
  const uint64_t value = head.negative ? 0ULL - magnitude : magnitude;
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Powers of ten up to 10^27 are exact in extended precision (5^27 < 2^64).
constexpr int kExactPowers = 27;

constexpr std::array<Extended, kExactPowers + 1> MakeExactPowers() {
  std::array<Extended, kExactPowers + 1> powers{};
  Extended p = 1;
  for (Extended& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}

constexpr std::array<Extended, kExactPowers + 1> kPowersOfTen = MakeExactPowers();

// The gathered whole number stops growing here; later integer digits only
// raise the power of ten and later fraction digits are dropped. This keeps
// the number finite for texts of any length.
constexpr Extended kGatherCeiling = 1e4899L;
// Powers beyond these bounds give infinity or zero for any gathered number
// (which lies between 1 and about 1e4900).
constexpr int64_t kPowerClamp = 20000;
// A written exponent stops growing here. Together with the digit counts,
// which are bounded by the length of the text, the power never overflows.
constexpr int64_t kExponentCeiling = 1'000'000'000'000'000;
// Large powers are applied in steps no larger than this, so that a step never
// overflows while the result itself is still finite.
constexpr int kPowerStep = 4000;

Extended ScaleByPowerOfTen(Extended whole, int64_t power) {
  if (whole == 0) return 0;
  if (power >= 0) {
    if (power <= kExactPowers) return whole * kPowersOfTen[power];
    while (power > 0 && !std::isinf(whole)) {
      const int step = power > kPowerStep ? kPowerStep : static_cast<int>(power);
      whole *= std::pow(10.0L, step);
      power -= step;
    }
    return whole;
  }
  int64_t down = -power;
  if (down <= kExactPowers) return whole / kPowersOfTen[down];
  while (down > 0 && whole != 0) {
    const int step = down > kPowerStep ? kPowerStep : static_cast<int>(down);
    whole /= std::pow(10.0L, step);
    down -= step;
  }
  return whole;
}

int64_t ClampPower(int64_t v) {
  if (v > kPowerClamp) return kPowerClamp;
  if (v < -kPowerClamp) return -kPowerClamp;
  return v;
}

}  // namespace

int32_t StrictInt(std::string_view text) {
  const IntHead head = ReadIntHead(text);
  std::size_t end = head.digits;
  const int32_t value = ReadIntDigits(text, head, end);
  // Valid only when at least one digit was read and every character up to
  // the end of the text belongs to the number.
  if (end == head.digits || end != text.size()) throw Error::NotAnInteger(text);
  return value;
}

int32_t LenientInt(std::string_view text) {
  const IntHead head = ReadIntHead(text);
  std::size_t end = head.digits;
  const int32_t value = ReadIntDigits(text, head, end);
  // With no digit after the prefix the longest valid part is at most a
  // lone "0" (of "0x"), whose value is 0 as well.
  return end == head.digits ? 0 : value;
}

Extended LenientReal(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // The common form: at most 19 digits with an optional point, and nothing
  // after them that could continue the number. Such digits fit 64 bits, so
  // gathering them as an integer is exact, like gathering them in extended
  // precision, and a single exact power of ten scales them.
  {
    constexpr int kExactDigits = 19;
    uint64_t gathered = 0;
    int count = 0;
    int fractionDigits = 0;
    bool point = false;
    std::size_t j = i;
    for (; j < n; ++j) {
      const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(text[j])) - '0';
      if (d <= 9) {
        if (count == kExactDigits) break;
        gathered = gathered * 10 + d;
        ++count;
        fractionDigits += point;
      } else if (text[j] == '.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    if (j == n || (text[j] != 'e' && text[j] != 'E' && !IsDigit(text[j]))) {
      if (count == 0) return 0;
      Extended value = static_cast<Extended>(gathered);
      if (fractionDigits > 0) value /= kPowersOfTen[fractionDigits];
      return negative ? -value : value;
    }
  }

  // Integer arithmetic is exact while the number fits 64 bits, and so equal
  // to gathering in extended precision; past that the gathering goes on in
  // extended precision, rounding at each step.
  constexpr uint64_t kExactCeiling = (UINT64_MAX - 9) / 10;
  uint64_t exact = 0;
  bool useExtended = false;
  Extended whole = 0;
  int64_t power = 0;
  bool anyDigit = false;

  auto gather = [&](int d, bool fraction) {
    anyDigit = true;
    if (!useExtended) {
      if (exact <= kExactCeiling) {
        exact = exact * 10 + static_cast<uint64_t>(d);
        if (fraction) --power;
        return;
      }
      useExtended = true;
      whole = static_cast<Extended>(exact);
    }
    if (whole < kGatherCeiling) {
      whole = whole * 10 + d;
      if (fraction) --power;
    } else if (!fraction) {
      ++power;
    }
  };

  for (; i < n && IsDigit(text[i]); ++i) gather(text[i] - '0', false);
  if (i < n && text[i] == '.') {
    for (++i; i < n && IsDigit(text[i]); ++i) gather(text[i] - '0', true);
  }
  if (!anyDigit) return 0;

  // The exponent belongs to the number only when at least one digit
  // follows the letter and its sign.
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) {
      expNegative = text[j] == '-';
      ++j;
    }
    if (j < n && IsDigit(text[j])) {
      int64_t exponent = 0;
      for (; j < n && IsDigit(text[j]); ++j) {
        if (exponent < kExponentCeiling) exponent = exponent * 10 + (text[j] - '0');
      }
      power += expNegative ? -exponent : exponent;
    }
  }

  if (!useExtended) whole = static_cast<Extended>(exact);
  const Extended value = ScaleByPowerOfTen(whole, ClampPower(power));
  return negative ? -value : value;
}

bool IsRealNumber(std::string_view text) {
  size_t i = 0;
  auto digits = [&] {
    size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

}  // namespace lenta
