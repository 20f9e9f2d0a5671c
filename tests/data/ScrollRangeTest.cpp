/*
 * Checks ScrollRangeMax for a fixed width: the last distance divided by the scale, less 965.3
 * (0.98 of the width 985), rounded and never below 1. A zero scale must end in an error instead of
 * a range.
 */
#include "data/ScrollRange.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/data/ExpectError.h"

namespace lenta {
namespace {

using testing::ErrorMessage;

constexpr int32_t kWidth = 985;

struct RangeCase {
  float lastDistance;
  int32_t scale;
  int32_t max;
};

class ScrollRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ScrollRange, IsTheRoundedExcessOrOne) {
  EXPECT_EQ(ScrollRangeMax(GetParam().lastDistance, GetParam().scale, kWidth), GetParam().max);
}

// The rows near 24140 sit where the excess crosses 1: 24180 / 25 = 967.2, less 965.3 is 1.9, which
// rounds to 2. The last row's quotient is far beyond 32 bits and stops at the largest int32_t.
INSTANTIATE_TEST_SUITE_P(Table, ScrollRange,
                         ::testing::Values(RangeCase{50000, 25, 1035},   // Round(2000 - 965.3)
                                           RangeCase{20000, 25, 1},      // -165
                                           RangeCase{769.207947f, 25, 1},
                                           RangeCase{0, 25, 1},
                                           RangeCase{50000, -25, 1},     // a negative scale
                                           RangeCase{24140, 25, 1},      // 965.6 - 965.3: 0.3 rounds to 0
                                           RangeCase{24160, 25, 1},      // 1.1
                                           RangeCase{24180, 25, 2},      // 1.9
                                           RangeCase{24145, 1, 23180},   // 23179.7
                                           RangeCase{3e13f, 1, std::numeric_limits<int32_t>::max()}));

// The distance decides the message: a nonzero value over zero is a division by zero, zero over
// zero an invalid operation.
TEST(ScrollRange, ZeroScaleIsADivisionError) {
  EXPECT_EQ(ErrorMessage([] { ScrollRangeMax(50000, 0, kWidth); }), "Floating point division by zero");
  EXPECT_EQ(ErrorMessage([] { ScrollRangeMax(0, 0, kWidth); }), "Invalid floating point operation");
}

}  // namespace
}  // namespace lenta
