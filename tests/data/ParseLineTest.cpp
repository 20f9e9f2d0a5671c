/*
 * Runs ParseLine on single lines split at '#' and checks either the six values it gives or the
 * message it fails with. Most expected values are one worked result with a field or two changed,
 * so a row shows what its text alters. The tables hold two kinds of reading side by side: the
 * first and seventh fields give their longest valid leading part as a real number, while the five
 * between must be valid integers to their last character.
 */
#include "data/ParseLine.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/data/ExpectError.h"

namespace lenta {
namespace {

using testing::ErrorMessage;

struct ValidCase {
  const char* line;
  ParsedLine expected;
};

// Hour 10 and minute 30 join into 10 * 60 + 30 = 630, which is how seven text fields give six
// values.
constexpr ParsedLine kWorked{12.5f, 630, 15, 1, 2, 3.5f};

ParsedLine With(float speed, float aux) {
  ParsedLine p = kWorked;
  p.Speed = speed;
  p.AuxValue = aux;
  return p;
}

// Hours and minutes are not held to a clock's range: hour 25 with minute 0 gives 1500.
ParsedLine WithMinute(int32_t minute) {
  ParsedLine p = kWorked;
  p.MinuteOfDay = minute;
  return p;
}

// Code and Step keep the low 16 bits of their integer: -1 gives 65535, and 70000 gives 70000 -
// 65536 = 4464. A missing seventh field reads as 0 and anything after the seventh is ignored.
// 1e-50 is too small for single precision and becomes 0, while 1e-40 survives as a subnormal.
const ValidCase kValid[] = {
    {"12.5#10#30#15#1#2#3.5", kWorked},
    {"12,5#10#30#15#1#2#3,5", With(12, 3)},
    // The leading blank is skipped; the trailing blank ends the reading and
    // the number read so far keeps its decimal point.
    {" 12.5 #10#30#15#1#2#3.5", kWorked},
    {"-4.5#10#30#15#1#2#0", With(-4.5f, 0)},
    {"12.5#10#30#15#1#2", With(12.5f, 0)},
    {"12.5#10#30#15#1#2#3.5#99", kWorked},
    {"12.5#10#30#15#1#2#3.5#abc#", kWorked},
    {"12.5#10# 30#15#1#2#3.5", kWorked},
    {"12.5#$A#30#15#1#2#3.5", kWorked},
    {"12.5#25#0#15#1#2#3.5", WithMinute(1500)},
    {"12.5#1166#40#15#1#2#3.5", WithMinute(70000)},
    {"12.5#-1#30#15#1#2#3.5", WithMinute(-30)},
    // Hours times 60 and the sum wrap in 32 bits.
    {"12.5#35791395#0#15#1#2#3.5", WithMinute(2147483700 - 4294967296LL)},
    {"12.5#0#$7FFFFFFF#15#1#2#3.5", WithMinute(2147483647)},
    {"12.5#1#$7FFFFFFF#15#1#2#3.5", WithMinute(-2147483589)},
    {"12.5#10#30#15#-1#70000#3.5", {12.5f, 630, 15, 65535, 4464, 3.5f}},
    {"abc#10#30#15#1#2#xyz", With(0, 0)},
    {"12.5#0000000010#-0#15#1#2#3.5", WithMinute(600)},
    {"12.5#10#30#-15#1#2147483647#3.5", {12.5f, 630, -15, 1, 65535, 3.5f}},
    {"12.5#10#30#15#+1#-2147483648#3.5", {12.5f, 630, 15, 1, 0, 3.5f}},
    {"#0#0#0#0#0", {0, 0, 0, 0, 0, 0}},
    {"1e-50#10#30#15#1#2#1e-40", With(0, 1e-40f)},
};

class ParseLineValid : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ParseLineValid, GivesTheFieldValues) {
  const ParsedLine got = ParseLine(GetParam().line);
  const ParsedLine& want = GetParam().expected;
  EXPECT_EQ(got.Speed, want.Speed);
  EXPECT_EQ(got.MinuteOfDay, want.MinuteOfDay);
  EXPECT_EQ(got.Seconds, want.Seconds);
  EXPECT_EQ(got.Code, want.Code);
  EXPECT_EQ(got.Step, want.Step);
  EXPECT_EQ(got.AuxValue, want.AuxValue);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseLineValid, ::testing::ValuesIn(kValid));

struct FailCase {
  const char* line;
  const char* message;
};

// A missing integer field counts as empty text, which is an error, so a line needs at least six
// fields. 1e39 fails because single precision ends near 3.4e38.
const FailCase kFailing[] = {
    {"12.5#10#30#15#1", "'' is not a valid integer value"},
    {"12.5#10#30 #15#1#2#3.5", "'30 ' is not a valid integer value"},
    {"12.5#10#30#15.0#1#2#3.5", "'15.0' is not a valid integer value"},
    {"1e39#10#30#15#1#2#3.5", "Floating point overflow"},
    {"12.5#10#30#15#1#2#-1e39", "Floating point overflow"},
    {"1e99999#10#30#15#1#2#3.5", "Floating point overflow"},
    {"######", "'' is not a valid integer value"},
    {"", "'' is not a valid integer value"},
    {"12.5", "'' is not a valid integer value"},
    // The leftmost bad field is the one reported.
    {"12.5#a#b#c#d#e#f", "'a' is not a valid integer value"},
    {"12.5#10#30#15#1#x#1e39", "'x' is not a valid integer value"},
    {"1e39#a#30#15#1#2#3.5", "Floating point overflow"},
    {"12.5#10#30#15#1# 2 #3.5", "' 2 ' is not a valid integer value"},
    {"12.5#-#30#15#1#2#3.5", "'-' is not a valid integer value"},
    {"12.5#10#30#15#1#2\n#3.5", "'2\n' is not a valid integer value"},
    {"12.5#10#30#15#1#12345678901#3.5", "'12345678901' is not a valid integer value"},
};

class ParseLineFailing : public ::testing::TestWithParam<FailCase> {};

TEST_P(ParseLineFailing, ReportsTheLeftmostBadField) {
  EXPECT_EQ(ErrorMessage([&] { ParseLine(GetParam().line); }), GetParam().message) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Table, ParseLineFailing, ::testing::ValuesIn(kFailing));

TEST(ParseLine, KeepsEightBitBytesInTheQuotedField) {
  const std::string line = "12.5#10#\xE2\x84\x96#15#1#2#3.5";
  EXPECT_EQ(ErrorMessage([&] { ParseLine(line); }), "'\xE2\x84\x96' is not a valid integer value");
}

}  // namespace
}  // namespace lenta
