/*
 * Pins down the arithmetic helpers at the edges of their ranges, and the messages of the errors
 * that they and the system calls lead to. Accepted inputs are compared by value; refused ones are
 * run in a lambda, and the text that ErrorMessage gives for it is compared. Many cases lie a
 * fraction of a unit from a limit, so they depend on Extended holding at least 64 significant
 * bits.
 */
#include "data/Arith.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <limits>

#include "tests/data/ExpectError.h"

namespace lenta {
namespace {

using testing::ErrorMessage;

// The raw error texts carry no full stop; DisplayMessage adds it for display.
constexpr const char* kInvalid = "Invalid floating point operation";
constexpr const char* kOverflow = "Floating point overflow";
// 2^63 is the first value above the int64_t range, while -2^63 is still inside it, so the two ends
// are tested differently.
constexpr Extended kTwo63 = 9223372036854775808.0L;

struct RoundCase {
  Extended value;
  int64_t rounded;
};

TEST(Round, HalvesGoToTheEvenNeighbour) {
  // For the value just below one half, adding 0.5 and truncating would give 1, because the sum
  // itself rounds up to 1.
  const RoundCase cases[] = {
      {2.5L, 2},   {3.5L, 4},   {-2.5L, -2}, {-3.5L, -4}, {0.5L, 0},  {-0.5L, 0},  {1.5L, 2},
      {2.4L, 2},   {2.6L, 3},   {-2.6L, -3}, {-2.4L, -2}, {0.0L, 0},  {-1e-30L, 0},
      // The largest extended value below one half must not round up.
      {std::nextafter(0.5L, 0.0L), 0},
      {std::nextafter(-0.5L, 0.0L), 0},
      {4611686018427387904.5L, 4611686018427387904LL},  // 2^62 + 0.5: even below
      {kTwo63 - 1, std::numeric_limits<int64_t>::max()},
      {-kTwo63, std::numeric_limits<int64_t>::min()},
  };
  for (const RoundCase& c : cases) EXPECT_EQ(Round(c.value), c.rounded) << static_cast<double>(c.value);
}

TEST(Round, OutsideThe64BitRangeOrNotANumberIsInvalid) {
  // 2^63 - 0.5 is a tie between the odd 2^63 - 1 and the even 2^63; it goes to the latter, which
  // no longer fits.
  const Extended invalid[] = {kTwo63, kTwo63 - 0.5L, -kTwo63 - 1, 1e30L, -1e30L,
                              std::numeric_limits<Extended>::infinity(),
                              -std::numeric_limits<Extended>::infinity(),
                              std::numeric_limits<Extended>::quiet_NaN()};
  for (Extended v : invalid) EXPECT_EQ(ErrorMessage([&] { Round(v); }), kInvalid) << static_cast<double>(v);
}

TEST(Trunc, DropsTheFractionTowardZero) {
  EXPECT_EQ(Trunc(2.9L), 2);
  EXPECT_EQ(Trunc(-2.9L), -2);
  // Round refuses this same value; here the fraction is dropped first, which leaves 2^63 - 1.
  EXPECT_EQ(Trunc(kTwo63 - 0.5L), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(ErrorMessage([] { Trunc(kTwo63); }), kInvalid);
  EXPECT_EQ(ErrorMessage([] { Trunc(std::numeric_limits<Extended>::quiet_NaN()); }), kInvalid);
}

TEST(Divide, ZeroDivisorIsAnErrorAndZeroByZeroInvalid) {
  EXPECT_EQ(Divide(1, 4), 0.25L);
  EXPECT_EQ(ErrorMessage([] { Divide(1, 0); }), "Floating point division by zero");
  EXPECT_EQ(ErrorMessage([] { Divide(-5, 0); }), "Floating point division by zero");
  EXPECT_EQ(ErrorMessage([] { Divide(0, 0); }), kInvalid);
}

TEST(IntDivMod, TruncateTowardZeroAndRemainderTakesTheDividendsSign) {
  EXPECT_EQ(IntDiv(-7, 2), -3);
  EXPECT_EQ(IntMod(-7, 3), -1);
  EXPECT_EQ(IntMod(7, -3), 1);
  EXPECT_EQ(IntMod(-7, -3), -1);
  const int64_t min = std::numeric_limits<int64_t>::min();
  // The true quotient 2^63 does not fit and wraps back to the minimum. The plain C++ operators are
  // undefined for this pair, so it needs its own handling.
  EXPECT_EQ(IntDiv(min, -1), min);
  EXPECT_EQ(IntMod(min, -1), 0);
  EXPECT_EQ(ErrorMessage([] { IntDiv(1, 0); }), "Division by zero");
  EXPECT_EQ(ErrorMessage([] { IntMod(1, 0); }), "Division by zero");
}

TEST(ToSingle, RoundsToNearestWithTiesToEven) {
  const Extended ulp = std::ldexp(1.0L, -23);  // of single precision at 1
  EXPECT_EQ(ToSingle(1 + ulp / 2), 1.0f);
  EXPECT_EQ(ToSingle(1 + 3 * ulp / 2), static_cast<float>(1 + 2 * ulp));
  // The 2^-60 lifts the value just above the tie. Passing through double would lose it and give 1.
  EXPECT_EQ(ToSingle(1 + ulp / 2 + std::ldexp(1.0L, -60)), static_cast<float>(1 + ulp));
  EXPECT_EQ(ToSingle(3.6L * 12.5L), 45.0f);
}

TEST(ToSingle, BeyondTheSingleRangeIsOverflow) {
  const Extended max = FLT_MAX;
  // Singles just below 2^128 are 2^104 apart, so adding 2^103 lands halfway to 2^128, and half of
  // that still rounds back to FLT_MAX.
  const Extended halfUlpAtMax = std::ldexp(1.0L, 103);
  EXPECT_EQ(ToSingle(max), FLT_MAX);
  EXPECT_EQ(ToSingle(max + halfUlpAtMax / 2), FLT_MAX);
  EXPECT_EQ(ErrorMessage([&] { ToSingle(max + halfUlpAtMax); }), kOverflow);  // ties to 2^128
  EXPECT_EQ(ErrorMessage([] { ToSingle(-3.5e38L); }), kOverflow);
  // Infinity counts as overflow here, whereas Round calls it invalid.
  EXPECT_EQ(ErrorMessage([] { ToSingle(std::numeric_limits<Extended>::infinity()); }), kOverflow);
  EXPECT_EQ(ErrorMessage([] { ToSingle(-std::numeric_limits<Extended>::infinity()); }), kOverflow);
  EXPECT_EQ(ErrorMessage([] { ToSingle(std::numeric_limits<Extended>::quiet_NaN()); }), kInvalid);
}

TEST(ToSingle, TinyValuesBecomeDenormalsOrZeroSilently) {
  const float denormal = ToSingle(1e-40L);
  EXPECT_GT(denormal, 0.0f);
  EXPECT_EQ(std::fpclassify(denormal), FP_SUBNORMAL);
  EXPECT_EQ(ToSingle(1e-50L), 0.0f);
  // Negative zero compares equal to 0.0f, so the sign of the result is left open.
  EXPECT_EQ(ToSingle(-1e-50L), 0.0f);
}

TEST(Wrap, ThirtyTwoAndSixteenBits) {
  EXPECT_EQ(Wrap32(2147483648LL), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Wrap32(-2147483649LL), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Wrap32(4294967296LL + 5), 5);
  EXPECT_EQ(Low16(-1), 65535);
  // 70000 - 65536 = 4464.
  EXPECT_EQ(Low16(70000), 4464);
  EXPECT_EQ(Low16(65536), 0);
}

TEST(DisplayMessage, FullStopAfterACharacterThatSortsAfterThePoint) {
  // The last character decides: ')' and '-' sort before '.', '/' just after it. The byte E9 must
  // be compared as unsigned, since as a signed char it would be negative and get no full stop.
  const std::pair<const char*, const char*> cases[] = {
      {"File not found", "File not found."},
      {"'' is not a valid integer value", "'' is not a valid integer value."},
      {"I/O error 21", "I/O error 21."},
      {"ends with a point.", "ends with a point."},
      {"(brackets)", "(brackets)"},
      {"minus -", "minus -"},
      {"slash /", "slash /."},
      {"", ""},
      {"8-bit \xE9", "8-bit \xE9."},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(DisplayMessage(message), shown) << message;
}

TEST(FromErrno, MapsTheSystemErrorToTheInputOutputMessage) {
  struct Case {
    int err;
    const char* message;
    int code;
  };
  // On Linux EIO is 5, so code 5 stands for both a denied access and an I/O error; only the
  // message tells them apart.
  const Case cases[] = {
      {ENOENT, "File not found", 2},      {ENOTDIR, "File not found", 2},    {ENAMETOOLONG, "Invalid filename", 3},
      {EMFILE, "Too many open files", 4}, {EACCES, "File access denied", 5}, {EISDIR, "File access denied", 5},
      {EIO, "I/O error 5", EIO},
  };
  for (const Case& c : cases) {
    const Error e = Error::FromErrno(c.err);
    EXPECT_EQ(e.Kind(), ErrorKind::InOut);
    EXPECT_STREQ(e.what(), c.message);
    EXPECT_EQ(e.Code(), c.code);
  }
  EXPECT_STREQ(Error::NotAnInteger(" 30 ").what(), "' 30 ' is not a valid integer value");
}

}  // namespace
}  // namespace lenta
