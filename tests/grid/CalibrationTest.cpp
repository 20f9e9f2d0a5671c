/*
 * Checks the mapping between metres along a recording and line kilometres in both directions. One
 * point gives a plain shift whose sense comes from the constructor's flag; with several, the
 * points themselves set the sense, and straight segments join them. Bad point lists must throw an
 * Error naming the point at fault.
 */
#include "grid/Calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/Error.h"

namespace lenta {
namespace {

// Within a millimetre: the function is worked out in extended precision.
constexpr Extended kMm = 1e-6L;

TEST(Calibration, OnePointShiftsAtTheViewsCounting) {
  const Calibration up({{1000, 12.5L}}, true);
  EXPECT_NEAR(up.KmAt(3500), 15.0L, kMm);
  EXPECT_NEAR(up.KmAt(0), 11.5L, kMm);
  EXPECT_NEAR(up.MetresAt(15), 3500, 1e-9L);
  // The same point counted down: 2500 m past it the kilometre has dropped from 12.5 to 10.
  const Calibration down({{1000, 12.5L}}, false);
  EXPECT_FALSE(down.CountsUp());
  EXPECT_NEAR(down.KmAt(3500), 10.0L, kMm);
  EXPECT_NEAR(down.MetresAt(10), 3500, 1e-9L);
}

TEST(Calibration, FollowsTheSegmentsAndGoesOnAlongTheEndOnes) {
  // 3 % too little on the first 10 km, 2 % too much after; given out of
  // order. The same places counted down from 100.
  const Calibration up({{20000, 60.1L}, {0, 40.0L}, {10000, 50.3L}}, false);
  const Calibration down({{0, 100.0L}, {20000, 79.9L}, {10000, 89.7L}}, true);
  ASSERT_EQ(up.Points().size(), 3u);
  // The points are kept sorted by metres, although 20000 was given first.
  EXPECT_EQ(up.Points().front().Metres, 0);
  // Each flag passed above contradicts its points, and the points win.
  EXPECT_TRUE(up.CountsUp());
  EXPECT_FALSE(down.CountsUp());
  // Past the ends the nearest segment's slope goes on: 25000 m is 60.1 + 5 * 0.98 = 65.0, and
  // -1000 m is 40 - 1.03 = 38.97.
  const struct {
    Extended metres, km;
  } table[] = {{0, 40.0L}, {5000, 45.15L}, {10000, 50.3L}, {15000, 55.2L}, {-1000, 38.97L}, {25000, 65.0L}};
  for (const auto& [metres, km] : table) {
    EXPECT_NEAR(up.KmAt(metres), km, kMm) << metres;
    EXPECT_NEAR(up.MetresAt(km), metres, 1e-6L) << km;
    EXPECT_NEAR(down.KmAt(metres), 140.0L - km, kMm) << metres;
    EXPECT_NEAR(down.MetresAt(140.0L - km), metres, 1e-6L) << km;
  }
}

TEST(Calibration, RefusesPointsThatDoNotRiseOrFallTogether) {
  // A point without a line (0) is named by its place in the list, counted from 1, as the subject;
  // one with a line is named by that line and leaves the subject empty.
  const struct {
    const char* name;
    std::vector<CalibrationPoint> points;
    MessageId id;
    int64_t line;
    const char* subject;
  } cases[] = {
      {"none", {}, MessageId::CalibrationEmpty, 0, ""},
      {"one place twice", {{0, 1}, {500, 2}, {500, 3}}, MessageId::CalibrationPointTwice, 0, "3"},
      {"one kilometre twice", {{0, 1}, {500, 1}}, MessageId::CalibrationOutOfOrder, 0, "2"},
      {"up then down", {{0, 1}, {1000, 2}, {2000, 1.5L}}, MessageId::CalibrationOutOfOrder, 0, "3"},
      {"the later of two lines is named", {{1000, 2, 7}, {0, 3, 4}, {2000, 3, 5}}, MessageId::CalibrationOutOfOrder, 7, ""},
  };
  for (const auto& c : cases) {
    try {
      Calibration(c.points, true);
      ADD_FAILURE() << c.name;
    } catch (const Error& e) {
      EXPECT_EQ(e.Id(), c.id) << c.name;
      EXPECT_EQ(e.Line(), c.line) << c.name;
      EXPECT_EQ(e.Subject(), c.subject) << c.name << ": " << e.Message();
    }
  }
}

}  // namespace
}  // namespace lenta
