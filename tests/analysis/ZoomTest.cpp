#include "analysis/Zoom.h"

#include <gtest/gtest.h>

namespace lenta {
namespace {

TEST(ZoomStep, StepsToTheNextScaleInThatDirection) {
  struct Case {
    int32_t scale;
    bool finer;
    std::optional<int32_t> next;
  };
  const Case cases[] = {
      {25, true, 10},    {25, false, 50},   {30, true, 25},     {30, false, 50},  {1, false, 2},
      {2, true, 1},      {999, false, 1000}, {1000, true, 500}, {2000, true, 1000},
      // No step beyond the ends, and none from a scale that is not positive.
      {1, true, std::nullopt}, {1000, false, std::nullopt}, {2000, false, std::nullopt},
      {0, true, std::nullopt}, {0, false, std::nullopt},    {-25, true, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomStep(c.scale, c.finer), c.next) << c.scale << (c.finer ? " finer" : " coarser");
  }
}

TEST(ZoomOffset, KeepsTheDistanceUnderTheColumnRoundingHalvesToEven) {
  struct Case {
    int32_t x, offset, oldScale, newScale;
    int64_t expected;
  };
  const Case cases[] = {
      {300, 0, 25, 10, 300 - 750},   // 7500 m under column 300
      {300, -100, 25, 50, 300 - 200},  // 10000 m
      {492, 10, 1, 1000, 492},        // 482 m is 0.482 px from the start
      {1, 0, 5, 2, 1 - 2},            // 2.5 px rounds to 2
      {3, 0, 5, 2, 3 - 8},            // 7.5 px rounds to 8
      {-5, 7, 25, 10, -5 + 30},       // a column left of the start
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomOffset(c.x, c.offset, c.oldScale, c.newScale), c.expected) << c.x << " " << c.offset;
  }
}

}  // namespace
}  // namespace lenta
