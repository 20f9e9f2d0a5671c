#include "data/DecimalToSingle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "data/Arith.h"

namespace lenta {
namespace {

// The extended route: the whole number divided by an exact power of ten in
// extended precision, then stored into single precision.
float ExtendedRoute(uint64_t digits, int fractionDigits) {
  Extended power = 1;
  for (int i = 0; i < fractionDigits; ++i) power *= 10;
  return ToSingle(static_cast<Extended>(digits) / power);
}

// Checks one case; returns whether the quick way decided it.
bool Agrees(uint64_t digits, int fractionDigits) {
  float quick = -1;
  if (!DecimalToSingle(digits, fractionDigits, quick)) return false;
  const float expected = ExtendedRoute(digits, fractionDigits);
  EXPECT_EQ(std::bit_cast<uint32_t>(quick), std::bit_cast<uint32_t>(expected))
      << digits << " / 10^" << fractionDigits;
  return true;
}

TEST(DecimalToSingle, AgreesWithTheExtendedRouteOnRandomDecimals) {
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 400000; ++i) {
    // Every length of digits up to 2^53, with every count of fraction digits.
    const int length = 1 + static_cast<int>(random() % 16);
    uint64_t digits = random() % (length == 16 ? kDoubleExactWholeLimit : static_cast<uint64_t>(std::pow(10.0, length)));
    const int fractionDigits = static_cast<int>(random() % (kMaxDecimalFractionDigits + 1));
    Agrees(digits, fractionDigits);
  }
}

// Decimals that lie on or next to a midpoint between two neighbouring
// singles, where rounding twice can go the other way: the quick way must
// either agree or refuse.
TEST(DecimalToSingle, AgreesOrRefusesNextToMidpointsBetweenSingles) {
  std::mt19937_64 random(7);
  int refused = 0;
  for (int i = 0; i < 200000; ++i) {
    const float single = std::ldexp(1.0f + static_cast<float>(random() % (1 << 23)) / (1 << 23),
                                    static_cast<int>(random() % 60) - 30);
    const double midpoint = static_cast<double>(single) + std::ldexp(1.0, std::ilogb(single) - 24);
    const int fractionDigits = static_cast<int>(random() % 16);
    const double scaled = midpoint * std::pow(10.0, fractionDigits);
    if (!(scaled >= 1 && scaled < 0x1p52)) continue;
    const uint64_t nearest = static_cast<uint64_t>(std::llround(scaled));
    for (uint64_t digits = nearest - 1; digits <= nearest + 1; ++digits) refused += !Agrees(digits, fractionDigits);
  }
  // Whole numbers that are midpoints themselves, and their neighbours.
  for (uint64_t digits : {uint64_t{16777217}, uint64_t{16777219}, uint64_t{33554434}, (uint64_t{1} << 40) + (uint64_t{1} << 16)}) {
    EXPECT_FALSE(Agrees(digits, 0)) << digits;
    ++refused;
    Agrees(digits - 1, 0);
    Agrees(digits + 1, 0);
  }
  EXPECT_GT(refused, 4) << "the crafted cases should reach the refusal";
}

TEST(DecimalToSingle, ZeroAndTheEnds) {
  for (int k = 0; k <= kMaxDecimalFractionDigits; ++k) {
    EXPECT_TRUE(Agrees(0, k));
    Agrees(1, k);
    Agrees(kDoubleExactWholeLimit - 1, k);
  }
}

}  // namespace
}  // namespace lenta
