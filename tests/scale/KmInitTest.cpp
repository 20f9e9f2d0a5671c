/*
 * Pins down how KmInit turns a start kilometre given as text, a scale and a counting direction
 * into a grid shift and a table of kilometre posts. One table of cases covers counting up, two
 * plain tests cover counting down and the table's far entries, and a second table covers starts
 * and scales that must throw. The expected numbers fix single precision, rounding and truncation
 * toward zero, so reordering the arithmetic can break them.
 */
#include "scale/KmInit.h"

#include <gtest/gtest.h>

#include "data/Error.h"

namespace lenta {
namespace {

struct PhaseCase {
  const char* start;
  int32_t scale;
  float gridShift;
  float firstPosts[3];
};

class KmInitPhase : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(KmInitPhase, GridShiftAndFirstEntriesCountingUp) {
  const PhaseCase& c = GetParam();
  KmTable state;
  KmInit(state, c.scale, c.start, true);
  EXPECT_EQ(state.GridShift, c.gridShift);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(state.KmPosts[i], c.firstPosts[i]) << "entry " << i;
}

// A kilometre is 1000 / scale columns, rounded. At scale 3, 12.5 km gives N = Round(4166.67) =
// 4167, and 4167 mod 333 = 171. At 16777216 adding 1 is lost in single precision, so a running sum
// stays put.
INSTANTIATE_TEST_SUITE_P(
    Table, KmInitPhase,
    ::testing::Values(PhaseCase{"0", 25, 0, {0, 1, 2}},
                      PhaseCase{"12.5", 25, 20, {12, 13, 14}},
                      // The remainder is taken against the rounded kilometre.
                      PhaseCase{"12.5", 3, 171, {12, 13, 14}},
                      PhaseCase{"-1.5", 25, -20, {-1, 0, 0}},
                      // 12.3 is 12.3000002 in single: N = Round(492.0000076).
                      PhaseCase{"12.3", 25, 12, {12, 13, 14}},
                      PhaseCase{"12.3", 50, 6, {12, 13, 14}},
                      PhaseCase{"12.9999999", 25, 0, {13, 14, 15}},
                      PhaseCase{"16777216", 25, 0, {16777216, 16777216, 16777216}},
                      PhaseCase{"7", 1999, 0, {7, 8, 9}},
                      // A start the lenient reading cuts short.
                      PhaseCase{"12,5", 25, 0, {12, 13, 14}}));

// Truncation toward zero maps both 0.5 and -0.5 to 0, hence entries 12 and 13.
TEST(KmInit, CountingDownPassesZeroTwiceFromAHalfKilometre) {
  KmTable state;
  KmInit(state, 25, "12.5", false);
  EXPECT_EQ(state.GridShift, 20);
  EXPECT_EQ(state.KmPosts[0], 12);
  EXPECT_EQ(state.KmPosts[12], 0);
  EXPECT_EQ(state.KmPosts[13], 0);
  EXPECT_EQ(state.KmPosts[14], -1);
  EXPECT_EQ(state.KmPosts[5000], -4987);
}

TEST(KmInit, StartZeroDownAndUpFillAllEntries) {
  KmTable state;
  KmInit(state, 25, "0", false);
  EXPECT_EQ(state.KmPosts[5000], -5000);
  // Reusing the filled table shows that a second call overwrites it through entry 5000.
  KmInit(state, 25, "0", true);
  EXPECT_EQ(state.KmPosts[5000], 5000);
}

struct FailCase {
  const char* start;
  int32_t scale;
  const char* message;
};

class KmInitFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(KmInitFailure, ReportsAndWritesNothing) {
  const FailCase& c = GetParam();
  KmTable state;
  KmInit(state, 25, "3", true);
  const auto posts = state.KmPosts;
  const float shift = state.GridShift;
  // A value the setup call did not produce (3 km gives 0), so a stray write of 0 shows.
  state.GridShift = 7;
  try {
    KmInit(state, c.scale, c.start, false);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
  EXPECT_EQ(state.GridShift, 7);
  EXPECT_EQ(state.KmPosts, posts);
  (void)shift;
}

// Scale 2000 gives 0.5 columns, which rounds to a zero divisor, while 1999 still rounds to 1.
INSTANTIATE_TEST_SUITE_P(
    Table, KmInitFailure,
    ::testing::Values(FailCase{"0", 0, "Floating point division by zero"},
                      FailCase{"0", 2000, "Division by zero"},
                      FailCase{"0", -2000, "Division by zero"},
                      FailCase{"1e39", 25, "Floating point overflow"},
                      // N leaves the 64-bit range in Round.
                      FailCase{"1e30", 25, "Invalid floating point operation"},
                      // N fits at a coarse scale, but Trunc of the kilometre does not.
                      FailCase{"1e19", 1999, "Invalid floating point operation"}));

}  // namespace
}  // namespace lenta
