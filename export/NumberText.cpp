#include "export/NumberText.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace lenta {
namespace {

static_assert(std::endian::native == std::endian::little, "digits are put together in words, first digit lowest");

constexpr uint32_t kSignBit = uint32_t{1} << 31;
constexpr int kSignificandBits = 23;
constexpr uint32_t kExponentMask = uint32_t{0xFF} << kSignificandBits;
constexpr uint32_t kSignificandMask = (uint32_t{1} << kSignificandBits) - 1;
// A normal single is its significand, hidden bit included, times
// 2^(biased exponent - kExponentOffset).
constexpr int kExponentOffset = 127 + kSignificandBits;
constexpr int kDoubleSignificandBits = 52;
constexpr int kDoubleExponentBias = 1023;

// Eight '0' characters in a word.
constexpr uint64_t kZeroCharacters = 0x30303030'30303030ull;
constexpr uint32_t kTenToEight = 100'000'000;
constexpr uint32_t kTenToNine = 1'000'000'000;

constexpr std::array<char, 200> MakeDigitPairs() {
  std::array<char, 200> pairs{};
  for (size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}
constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

// For the values whose highest set bit is bit l, entry l added to the value
// carries into the upper half exactly the count of its decimal digits: the
// count for the smallest of them, plus one for those at or above the power
// of ten within the range, if there is one.
constexpr std::array<uint64_t, 32> MakeDigitCountSteps() {
  std::array<uint64_t, 32> steps{};
  for (int l = 0; l < 32; ++l) {
    const uint64_t low = uint64_t{1} << l;
    const uint64_t high = (uint64_t{1} << (l + 1)) - 1;
    uint64_t digits = 1;
    uint64_t power = 10;
    while (power <= low) {
      power *= 10;
      ++digits;
    }
    steps[static_cast<size_t>(l)] = power <= high ? ((digits + 1) << 32) - power : digits << 32;
  }
  return steps;
}
constexpr std::array<uint64_t, 32> kDigitCountSteps = MakeDigitCountSteps();

// The helpers below are small and on the path of every number: they are
// always inlined.
#define LENTA_INLINE [[gnu::always_inline]] inline

LENTA_INLINE int DigitCount(uint32_t value) {
  const int highestBit = static_cast<int>(std::bit_width(value | 1)) - 1;
  return static_cast<int>((value + kDigitCountSteps[static_cast<size_t>(highestBit)]) >> 32);
}

// The eight digits of a value below 10^8, leading zeros included, as
// characters in one word, the first in the lowest byte. The halves of four
// digits, then their pairs, then the single digits are split in parallel
// lanes: x / 100 is (x * 10486) >> 20 for x below 10^4, x / 10 is
// (x * 103) >> 10 for x below 100, and no lane carries into the next.
LENTA_INLINE uint64_t EightDigits(uint32_t value) {
  const uint64_t halves = value / 10000 | uint64_t{value % 10000} << 32;
  const uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F'0000007Full;
  const uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
  const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F'000F000Full;
  return (tens | (pairs - tens * 10) << 8) | kZeroCharacters;
}

// Up to sixteen characters in order, the first in the lowest byte of Low.
struct Chars {
  uint64_t Low = 0;
  uint64_t High = 0;
};

// The `count` digits of `value` (count is DigitCount(value)).
LENTA_INLINE Chars DigitsOf(uint32_t value, int count) {
  if (count <= 8) [[likely]] {
    return {EightDigits(value) >> (8 * (8 - count)), 0};
  }
  const uint32_t head = value / kTenToEight;  // one or two digits
  uint16_t headChars;
  std::memcpy(&headChars, &kDigitPairs[2 * head], 2);
  if (count == 9) headChars >>= 8;
  const int headBits = 8 * (count - 8);
  const uint64_t tail = EightDigits(value % kTenToEight);
  return {headChars | tail << headBits, tail >> (64 - headBits)};
}

// Characters `from` .. from + 7 (from is 1 .. 8); the second shift of Low
// keeps each below 64.
LENTA_INLINE uint64_t WordFrom(Chars chars, int from) {
  return (chars.Low >> (8 * from - 8)) >> 8 | chars.High << (64 - 8 * from);
}

LENTA_INLINE void StoreWord(char* p, uint64_t word) { std::memcpy(p, &word, sizeof word); }
LENTA_INLINE void Store(char* p, Chars chars) {
  StoreWord(p, chars.Low);
  StoreWord(p + 8, chars.High);
}

// Whole numbers below 10^16, as the integer part of a single in fixed
// notation needs.
char* PutWhole(char* p, uint64_t value) {
  if (value < kTenToNine) {
    const auto small = static_cast<uint32_t>(value);
    const int count = DigitCount(small);
    Store(p, DigitsOf(small, count));
    return p + count;
  }
  const auto high = static_cast<uint32_t>(value / kTenToEight);
  const int count = DigitCount(high);
  Store(p, DigitsOf(high, count));
  const uint64_t low = EightDigits(static_cast<uint32_t>(value % kTenToEight));
  std::memcpy(p + count, &low, sizeof low);
  return p + count + 8;
}

// A single as digits times 10^exponent, at most nine digits.
struct Decimal {
  uint32_t Digits = 0;
  int Exponent = 0;
};

constexpr int kMaxQuickDecimals = 7;
constexpr double kPowersOfTen[kMaxQuickDecimals + 1] = {1, 10, 100, 1000, 1e4, 1e5, 1e6, 1e7};
// Adding and taking away 2^52 rounds a double in 0 .. 2^52 to a whole
// number, halves to even.
constexpr double kRoundingBias = 4503599627370496.0;
// The quick way takes singles below 2^25, whose unit is 2 at most.
constexpr int kQuickLimitExponent = 127 + 25;

// For each biased exponent below kQuickLimitExponent, the most decimals k
// (at most kMaxQuickDecimals) at which the rounding interval of a single,
// one unit wide, is narrower than 10^-k: at k decimals at most one decimal
// then reads back to the single. Units of 1 and 2 give 0.
constexpr std::array<uint8_t, kQuickLimitExponent> MakeQuickDecimals() {
  std::array<uint8_t, kQuickLimitExponent> decimals{};
  for (int biased = 1; biased < kQuickLimitExponent; ++biased) {
    double unit = 1;
    for (int e = biased - kExponentOffset; e < 0; ++e) unit /= 2;
    int k = 0;
    while (k < kMaxQuickDecimals && unit * kPowersOfTen[k + 1] < 1) ++k;
    decimals[static_cast<size_t>(biased)] = static_cast<uint8_t>(k);
  }
  return decimals;
}
constexpr std::array<uint8_t, kQuickLimitExponent> kQuickDecimals = MakeQuickDecimals();

// The shortest decimal of a positive normal single v below 2^25 with at
// most seven decimals, the nearest to v among those as short, halves to
// even, as the shortest round trip defines it; false for any other single
// and for a few whose interval is lopsided. The digits may end in zeros,
// and then there are at most eight of them.
//
// Why it is exact: a decimal with k decimals reads back to v when c =
// decimal * 10^k lies within v's rounding interval times 10^k: half a unit
// either side of v (a quarter below a power of two, whose lower neighbour
// is nearer), the ends included when v's significand is even, as reading
// rounds halves to even. At k = kQuickDecimals the interval is narrower
// than 1 and reaches less than 1/2 from v * 10^k, so it holds at most one
// whole number, the nearest one: were there a shorter decimal, one with
// more zeros at the end, it would be that c, and dropping the zeros gives
// it. When none reads back there, the shortest needs k + 1 decimals or
// more, and at k + 1 the nearest whole number is the best candidate when it
// reads back; when it does not, the quick way declines. Units of 1 and 2
// make v itself the candidate with no decimals, and no multiple of 10 but
// v lies within one unit. Everything is exact in double: v * 10^k needs at
// most 24 + 17 bits, c - v * 10^k is a multiple of a power of two within
// those bits, half units are powers of two. c stays below 10 * 2^24, and it
// has nine digits only at k + 1, where it ends in no zero.
bool QuickDecimal(uint32_t magnitudeBits, Decimal& out) {
  const int biased = static_cast<int>(magnitudeBits >> kSignificandBits);
  if (biased >= kQuickLimitExponent || biased == 0) return false;
  const double value = std::bit_cast<float>(magnitudeBits);
  // Half of v's unit, 2^(biased - kExponentOffset - 1), built as a double.
  const double halfUnit = std::bit_cast<double>(static_cast<uint64_t>(biased - kExponentOffset - 1 + kDoubleExponentBias)
                                                << kDoubleSignificandBits);
  const double halfUnitBelow = (magnitudeBits & kSignificandMask) == 0 && biased > 1 ? halfUnit / 2 : halfUnit;
  const bool endsIncluded = magnitudeBits % 2 == 0;
  auto readsBack = [&](int k, double& candidate) {
    const double scaled = value * kPowersOfTen[k];
    candidate = (scaled + kRoundingBias) - kRoundingBias;
    const double distance = std::fabs(candidate - scaled);
    const double bound = (candidate < scaled ? halfUnitBelow : halfUnit) * kPowersOfTen[k];
    return distance < bound || (endsIncluded && distance == bound);
  };
  int k = static_cast<int>(kQuickDecimals[static_cast<size_t>(biased)]);
  double candidate;
  if (!readsBack(k, candidate) && (k == kMaxQuickDecimals || !readsBack(++k, candidate))) return false;
  out = {static_cast<uint32_t>(candidate), -k};
  return true;
}

// The usual cases of QuickDecimal's result, below 10^8 digits: a value of
// 1 or more with a fraction (the digits with the point before the last k,
// less the zeros that end the fraction), a smaller one in fixed notation
// (0.0ddd), or a whole number in fixed notation (its digits are its exact
// value). Returns nullptr for a value whose scientific notation is
// shorter, which goes the general way.
LENTA_INLINE char* PutQuickDecimal(char* p, Decimal decimal) {
  const uint64_t word = EightDigits(decimal.Digits);
  // Zero bytes where the '0' characters are: those before the first digit
  // (there are fewer than eight) and those after the last nonzero one.
  const uint64_t marks = word ^ kZeroCharacters;
  const int leading = std::countr_zero(marks) / 8;
  const int trailing = std::countl_zero(marks) / 8;
  const int count = 8 - leading;
  const int decimals = -decimal.Exponent;
  const int integerDigits = count - decimals;
  const uint64_t digits = word >> (8 * leading);
  const int significant = count - trailing;
  const int scientificSize = significant + (significant > 1 ? 1 : 0) + 4;
  if (integerDigits <= 0) {
    const int zeros = -integerDigits;  // after the point
    if (2 + zeros + significant > scientificSize) return nullptr;
    constexpr std::string_view kZeros = "0.000000";
    std::copy(kZeros.begin(), kZeros.end(), p);
    StoreWord(p + 2 + zeros, digits);
    return p + 2 + zeros + significant;
  }
  StoreWord(p, digits);
  if (trailing < decimals) {
    // A fraction remains, so the integer part has seven digits at most.
    StoreWord(p + integerDigits + 1, digits >> (8 * integerDigits));
    p[integerDigits] = '.';
    return p + significant + 1;
  }
  return integerDigits <= scientificSize ? p + integerDigits : nullptr;
}

// Any decimal of a positive finite single with the given bits, laid out in
// full; digits below 10^8 may end in zeros.
[[gnu::noinline]] char* PutDecimal(char* p, uint32_t magnitudeBits, Decimal decimal) {
  int count = DigitCount(decimal.Digits);
  const Chars digits = DigitsOf(decimal.Digits, count);
  int exponent = decimal.Exponent;
  if (count <= 8) {
    // Trailing zeros go into the exponent: the '0' characters at the top of
    // the digits, counted as zero bytes once the digits are moved to the top
    // of the word (the first digit is never 0).
    const uint64_t zeroBytes = (digits.Low ^ kZeroCharacters) << (64 - 8 * count);
    const int zeros = std::countl_zero(zeroBytes) / 8;
    count -= zeros;
    exponent += zeros;
  }
  // A single's decimal exponent lies within -45 .. 38: two digits.
  const int scientificSize = count + (count > 1 ? 1 : 0) + 4;
  const int pointAt = count + exponent;  // digits before the point
  const int fixedSize = exponent >= 0 ? pointAt : pointAt > 0 ? count + 1 : 2 - exponent;

  if (fixedSize <= scientificSize && exponent > 0) {
    // At most 10^14 here, so an exact whole number of 64 bits.
    const uint64_t significand = (magnitudeBits & kSignificandMask) | (kSignificandMask + 1);
    const int shift = static_cast<int>(magnitudeBits >> kSignificandBits) - kExponentOffset;
    return PutWhole(p, shift >= 0 ? significand << shift : significand >> -shift);
  }
  if (fixedSize <= scientificSize) {
    if (exponent == 0) {
      Store(p, digits);
      return p + count;
    }
    if (pointAt > 0) {
      // The integer part (at most eight digits), then the fraction over its
      // surplus, then the point.
      StoreWord(p, digits.Low);
      StoreWord(p + pointAt + 1, WordFrom(digits, pointAt));
      p[pointAt] = '.';
      return p + count + 1;
    }
    // 0.000ddd: at most three zeros after the point, or scientific is shorter.
    constexpr std::string_view kZeros = "0.000";
    std::copy(kZeros.begin(), kZeros.end(), p);
    Store(p + 2 - pointAt, digits);
    return p + 2 - pointAt + count;
  }

  p[0] = static_cast<char>(digits.Low);
  p[1] = '.';
  StoreWord(p + 2, WordFrom(digits, 1));
  p += count > 1 ? count + 1 : 1;
  const int scientificExponent = pointAt - 1;
  const int magnitude = scientificExponent < 0 ? -scientificExponent : scientificExponent;
  p[0] = 'e';
  p[1] = scientificExponent < 0 ? '-' : '+';
  std::memcpy(p + 2, &kDigitPairs[2 * static_cast<size_t>(magnitude)], 2);
  return p + 4;
}

// The digits of a single that QuickDecimal does not take.
[[gnu::noinline]] char* PutDragonboxDecimal(char* p, uint32_t magnitudeBits) {
  const auto shortest = fmt::detail::dragonbox::to_decimal(std::bit_cast<float>(magnitudeBits));
  return PutDecimal(p, magnitudeBits, {shortest.significand, shortest.exponent});
}

// Infinities and NaNs, which decoded samples never hold.
[[gnu::noinline]] char* PutNotFinite(char* p, float value) {
  return std::to_chars(p, p + kShortestSingleSize, value).ptr;
}

}  // namespace

char* PutUnsigned(char* p, uint32_t value) {
  // Up to four digits, the most common, from the table of pairs: the first
  // pair without its leading zero, if any, then the second over the surplus.
  if (value < 100) {
    const bool one = value < 10;
    std::memcpy(p, &kDigitPairs[2 * value + one], 2);
    return p + 2 - one;
  }
  if (value < 10'000) {
    const uint32_t high = value / 100;
    const bool three = high < 10;
    std::memcpy(p, &kDigitPairs[2 * high + three], 2);
    std::memcpy(p + 2 - three, &kDigitPairs[2 * (value % 100)], 2);
    return p + 4 - three;
  }
  const int count = DigitCount(value);
  Store(p, DigitsOf(value, count));
  return p + count;
}

// The shortest digits come from QuickDecimal for short decimals, otherwise
// from the Dragonbox algorithm of {fmt} (an interface of its implementation,
// the only one that gives the digits without laying them out). Both give
// the digits std::to_chars gives: the fewest that read back to the same
// single, the nearest to its value among them. The layout follows
// std::to_chars:
// - scientific is d[.ddd]e+XX or e-XX, two exponent digits at least;
// - fixed of a value with fewer digits than its integer part has prints the
//   exact integer value of the single, not the digits padded with zeros;
// - fixed wins when its text is no longer than the scientific one.
// The digits are placed with whole-word stores, later ones over the
// surplus of earlier ones.
// The usual values take the quick way inline; the rest is called, so that
// the usual way needs no stack frame.
char* PutShortestSingle(char* p, float value) {
  const auto bits = std::bit_cast<uint32_t>(value);
  if ((bits & kExponentMask) == kExponentMask) [[unlikely]] {
    return PutNotFinite(p, value);
  }
  if ((bits & kSignBit) != 0) *p++ = '-';
  const uint32_t magnitudeBits = bits & ~kSignBit;
  if (magnitudeBits == 0) {
    *p = '0';
    return p + 1;
  }
  Decimal decimal;
  if (!QuickDecimal(magnitudeBits, decimal)) return PutDragonboxDecimal(p, magnitudeBits);
  if (decimal.Digits < kTenToEight) {
    char* end = PutQuickDecimal(p, decimal);
    if (end != nullptr) return end;
  }
  return PutDecimal(p, magnitudeBits, decimal);
}

}  // namespace lenta
