#include "data/NumberReading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "tests/data/ExpectError.h"

namespace lenta {
namespace {

using testing::ErrorMessage;

struct IntCase {
  const char* text;
  int32_t value;
};

// Texts the strict reading accepts; the lenient reading gives the same.
const IntCase kStrictAccepted[] = {
    {"0", 0},
    {"42", 42},
    {"+42", 42},
    {"-42", -42},
    {"   7", 7},
    {"  -7", -7},
    {"000000000000000123", 123},
    {"2147483647", 2147483647},
    {"-2147483648", std::numeric_limits<int32_t>::min()},
    {"$A", 10},
    {"xff", 255},
    {"XFF", 255},
    {"0x1f", 31},
    {"0X1F", 31},
    {"-$A", -10},
    {"+$A", 10},
    {"$FFFFFFFF", -1},
    {"-$FFFFFFFF", 1},
    {"$7FFFFFFF", 2147483647},
    {"$80000000", std::numeric_limits<int32_t>::min()},
    {"$00000000FFFFFFFF", -1},  // leading zeros are not significant
    {"$0", 0},
};

class StrictAccepted : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrictAccepted, BothIntegerReadingsGiveTheValue) {
  EXPECT_EQ(StrictInt(GetParam().text), GetParam().value);
  EXPECT_EQ(LenientInt(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, StrictAccepted, ::testing::ValuesIn(kStrictAccepted));

class StrictRejected : public ::testing::TestWithParam<const char*> {};

TEST_P(StrictRejected, QuotesTheFieldAsItStands) {
  const std::string text = GetParam();
  EXPECT_EQ(ErrorMessage([&] { StrictInt(text); }), "'" + text + "' is not a valid integer value");
}

INSTANTIATE_TEST_SUITE_P(Table, StrictRejected,
                         ::testing::Values("", "   ", "+", "-", "$", "0x", "-$", "15.0", "30 ", " 30 ", "1e3", "12a",
                                           "a12", "2147483648", "-2147483649", "99999999999999999999",
                                           "$100000000", "$1FFFFFFFF", "0xG", "- 5", "--5", "\t5", "5#", "0x-1"));

TEST(StrictInt, QuotesEightBitBytesUnchanged) {
  EXPECT_EQ(ErrorMessage([] { StrictInt("\xC1\xD7"); }), "'\xC1\xD7' is not a valid integer value");
}

// Texts the strict reading rejects: the lenient reading gives its longest
// valid leading part.
const IntCase kLenientInt[] = {
    {"", 0},
    {"abc", 0},
    {"-", 0},
    {"+", 0},
    {".", 0},
    {"$", 0},
    {"0x", 0},
    {"   ", 0},
    {"25 m", 25},
    {"-25 ", -25},
    {"12.5", 12},
    {"-12.5", -12},
    {"0x1G", 1},
    {"-$Az", -10},
    {"2147483648", 214748364},       // the last digit would leave the range
    {"-2147483649", -214748364},
    {"99999999999", 999999999},
    {"$1FFFFFFFF", 0x1FFFFFFF},      // a ninth significant digit ends it
    {"$000123456789", 0x12345678},
};

class LenientIntTable : public ::testing::TestWithParam<IntCase> {};

TEST_P(LenientIntTable, GivesTheLongestValidLeadingPart) {
  EXPECT_EQ(LenientInt(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, LenientIntTable, ::testing::ValuesIn(kLenientInt));

struct RealCase {
  const char* text;
  Extended value;
};

// Values are compared exactly: each listed value is what the gathering and
// scaling must give to the last bit of extended precision.
const RealCase kRealFull[] = {
    {"0", 0},         {"12.5", 12.5L},    {"3.5", 3.5L},       {"13.5", 13.5L},       {"4.25", 4.25L},
    {"-4.5", -4.5L},  {"+4.5", 4.5L},     {"  12.5", 12.5L},   {".5", 0.5L},          {"5.", 5},
    {"1e3", 1000},    {"1E3", 1000},      {"1e+3", 1000},      {"25e-1", 2.5L},       {"125e-2", 1.25L},
    {"0.1", 0.1L},    {"-0.001", -0.001L}, {"1.5e2", 150},     {"0000012.5000", 12.5L},
    {"18446744073709551615", 18446744073709551615.0L},
    {"3.4028234663852886e38", 3.4028234663852886e38L},
};

class RealFull : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealFull, ReadsTheValueWithSignPointAndExponent) {
  EXPECT_EQ(LenientReal(GetParam().text), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, RealFull, ::testing::ValuesIn(kRealFull));

const RealCase kRealLeading[] = {
    {"", 0},        {"abc", 0},        {"-", 0},         {".", 0},          {"-.", 0},      {" ", 0},
    {"12.5 ", 12.5L}, {"-3.5x", -3.5L}, {"12,5", 12},    {"3,5", 3},        {"1e", 1},      {"1e+", 1},
    {"1e-x", 1},    {"2.5E", 2.5L},    {"25 m", 25},     {"-25 ", -25},     {"1.5e2x", 150}, {"7..5", 7},
    {"4.25#", 4.25L}, {"e5", 0},       {".e5", 0},       {"1e2.5", 100},
};

class RealLeading : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealLeading, GivesTheLongestValidLeadingPart) {
  EXPECT_EQ(LenientReal(GetParam().text), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, RealLeading, ::testing::ValuesIn(kRealLeading));

TEST(LenientReal, DigitsAreGatheredIntoOneWholeNumberThenScaled) {
  // Twenty digits exceed the 64-bit significand: the gathered number rounds
  // first and only then is divided by ten.
  EXPECT_EQ(LenientReal("1844674407370955161.7"), 18446744073709551617.0L / 10);
  EXPECT_EQ(LenientReal("0.1"), 1.0L / 10);
  EXPECT_EQ(LenientReal("1e30"), 1e30L);
}

// With at most 19 digits and a power of ten of at most 27, the gathered
// number and the power are exact, so the one rounding of the scaling gives
// the correctly rounded value, which is what strtold gives. What follows the
// number must not change it.
TEST(LenientReal, ShortNumbersAreCorrectlyRounded) {
  std::mt19937 random(20240601);
  auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  for (int trial = 0; trial < 20000; ++trial) {
    const int whole = static_cast<int>(random() % 10);
    const int fraction = static_cast<int>(random() % (20 - whole));
    std::string text = (random() % 2 ? "-" : "") + digits(whole);
    if (fraction > 0 || random() % 2) text += "." + digits(fraction);
    if (whole + fraction == 0) continue;
    if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 16) - 8);
    const Extended expected = std::strtold(text.c_str(), nullptr);
    ASSERT_EQ(LenientReal(text), expected) << text;
    ASSERT_EQ(LenientReal(text + "#7"), expected) << text;
    ASSERT_EQ(LenientReal(text + "e0"), expected) << text;
    ASSERT_EQ(LenientReal(text + "e+"), expected) << text;
  }
}

TEST(LenientReal, HostileTextsStayWellDefined) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  EXPECT_EQ(LenientReal("1e99999"), inf);
  EXPECT_EQ(LenientReal("-1e99999999999999999999999"), -inf);
  EXPECT_EQ(LenientReal("1e-99999"), 0);
  EXPECT_EQ(LenientReal("0e99999"), 0);  // zero times a huge power is zero, not NaN
  EXPECT_EQ(LenientReal("1e5120"), inf);

  // Five thousand ones scaled back down stay finite and about right.
  const std::string ones(5000, '1');
  const Extended big = LenientReal(ones + "e-4990");
  ASSERT_TRUE(std::isfinite(big));
  EXPECT_NEAR(static_cast<double>(big), 1.111111111e9, 1.0);

  // Many fraction digits, then an exponent that brings them back.
  const std::string fraction = "0." + std::string(30000, '0') + "1e30000";
  EXPECT_NEAR(static_cast<double>(LenientReal(fraction)), 0.1, 1e-12);

  EXPECT_EQ(LenientReal(std::string(6000, '9')), inf);
}

}  // namespace
}  // namespace lenta
