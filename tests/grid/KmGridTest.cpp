#include "grid/KmGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "analysis/Readout.h"
#include "data/Arith.h"
#include "data/Error.h"
#include "scale/KmInit.h"

namespace lenta {
namespace {

// The table KmInit makes from `start` at `scale`, shifted as `extraShift`
// presses of "<" and ">" shift it.
KmTable TableOf(int32_t scale, const char* start, bool countUp, float extraShift = 0) {
  KmTable table;
  KmInit(table, scale, start, countUp);
  table.GridShift += extraShift;
  return table;
}

struct KmCase {
  const char* name;
  int32_t scale;
  const char* start;
  bool countUp;
  float extraShift;  // added to GridShift after KmInit, as "<" and ">" do
  int32_t offset;
  int64_t x;
  const char* km;  // nullptr: no value
};
void PrintTo(const KmCase& c, std::ostream* out) { *out << c.name << " at " << c.x; }

class KmGridMetresAt : public ::testing::TestWithParam<KmCase> {};

TEST_P(KmGridMetresAt, ReadsTheGridAsDrawn) {
  const KmCase& c = GetParam();
  KmTable table;
  if (c.scale != 0) KmInit(table, c.scale, c.start, c.countUp);
  table.GridShift += c.extraShift;
  const std::optional<int64_t> metres = KmGrid(table, c.scale, {c.offset, c.countUp, c.countUp}).MetresAt(c.x);
  if (c.km == nullptr) {
    EXPECT_FALSE(metres.has_value()) << *metres;
  } else {
    ASSERT_TRUE(metres.has_value());
    EXPECT_EQ(KmText(*metres), c.km);
  }
}

// Lines stand at x = Offset + Round(i * 1000 / Scale -+ GridShift).
INSTANTIATE_TEST_SUITE_P(
    Cases, KmGridMetresAt,
    ::testing::Values(
        // Start 0 up at 25 m/px: lines every 40 px from x = 0.
        KmCase{"up", 25, "0", true, 0, 0, 0, "0.000"}, KmCase{"up", 25, "0", true, 0, 0, 20, "0.500"},
        KmCase{"up", 25, "0", true, 0, 0, 39, "0.975"}, KmCase{"up", 25, "0", true, 0, 0, 40, "1.000"},
        KmCase{"up", 25, "0", true, 0, 0, -1, nullptr},
        // Start 12.5 (GridShift 20): up, lines at 40i - 20 labelled 12, 13, ...
        KmCase{"12.5 up", 25, "12.5", true, 0, 0, 0, "12.500"}, KmCase{"12.5 up", 25, "12.5", true, 0, 0, 20, "13.000"},
        // ... down, lines at 40i + 20 labelled 12, 11, ...; none before line 0.
        KmCase{"12.5 down", 25, "12.5", false, 0, 0, 0, nullptr},
        KmCase{"12.5 down", 25, "12.5", false, 0, 0, 20, "12.000"},
        KmCase{"12.5 down", 25, "12.5", false, 0, 0, 70, "10.750"},
        // One "<" moves the lines counted up one pixel right, counted down one left.
        KmCase{"up <", 25, "0", true, -1, 0, 0, nullptr}, KmCase{"up <", 25, "0", true, -1, 0, 21, "0.500"},
        KmCase{"down <", 25, "0", false, -1, 0, 39, "-1.000"}, KmCase{"down <", 25, "0", false, -1, 0, 19, "-0.500"},
        // At 16 m/px line 1 (62.5) stands at 62, line 2 at 125.
        KmCase{"16", 16, "0", true, 0, 0, 62, "1.000"}, KmCase{"16", 16, "0", true, 0, 0, 100, "1.603"},
        KmCase{"16 <", 16, "0", true, -1, 0, 63, "0.984"},
        // Scrolled: the offset moves every line.
        KmCase{"scrolled", 25, "0", true, 0, -1000, 0, "25.000"},
        KmCase{"scrolled", 25, "0", true, 0, 10, 10, "0.000"},
        // The last line, 5000, at 200000 px; nothing beyond it.
        KmCase{"end", 25, "0", true, 0, 0, 200000, "5000.000"}, KmCase{"end", 25, "0", true, 0, 0, 200001, nullptr},
        // A negative scale puts the lines left of the offset.
        KmCase{"negative", -25, "0", true, 0, 0, 0, "0.000"}, KmCase{"negative", -25, "0", true, 0, 0, -20, "0.500"},
        KmCase{"negative", -25, "0", true, 0, 0, 10, nullptr},
        // No scale, or a grid whose places cannot be rounded: no value.
        KmCase{"scale 0", 0, "0", true, 0, 0, 10, nullptr}, KmCase{"huge shift", 25, "0", true, 1e30f, 0, 10, nullptr}));

TEST(KmGridMetresAt, ShareFollowsTheLabelsNotTheShiftSense) {
  // Counted up at the last KmInit, then switched to down without Refresh:
  // the lines take the new sense of the shift, the labels still rise.
  KmTable table;
  KmInit(table, 25, "12.5", true);
  const std::optional<int64_t> metres = KmGrid(table, 25, {0, false, true}).MetresAt(40);
  ASSERT_TRUE(metres.has_value());
  EXPECT_EQ(KmText(*metres), "12.500");  // line 0 at 20 ('12'), line 1 at 60
}

struct GridCase {
  const char* name;
  int32_t scale;
  const char* start;
  bool countUp;
  float extraShift;  // as "<" and ">" add to GridShift
};
void PrintTo(const GridCase& c, std::ostream* out) { *out << c.name; }

class KmGridPlaceOf : public ::testing::TestWithParam<GridCase> {};

// What the grid reads at a column leads to a place whose column reads the
// same: that column itself, or an earlier one where the labels repeat
// (counting down across 0, two lines are labelled 0).
TEST_P(KmGridPlaceOf, LeadsToTheFirstColumnThatReadsTheKilometre) {
  const GridCase& c = GetParam();
  const KmTable table = TableOf(c.scale, c.start, c.countUp, c.extraShift);
  const KmGrid grid(table, c.scale, {0, c.countUp, c.countUp});
  int same = 0;
  int checked = 0;
  for (int64_t x = 0; x < 985; ++x) {
    const std::optional<int64_t> metres = grid.MetresAt(x);
    if (!metres) continue;
    const std::optional<Extended> place = grid.PlaceOf(static_cast<Extended>(*metres));
    ASSERT_TRUE(place) << "x " << x;
    const int64_t column = Round(*place / c.scale);
    EXPECT_LE(column, x);
    EXPECT_EQ(grid.MetresAt(column), metres) << "x " << x;
    same += column == x;
    ++checked;
  }
  EXPECT_GT(checked, 900);
  EXPECT_GT(same, checked - 100);
}

INSTANTIATE_TEST_SUITE_P(Grids, KmGridPlaceOf,
                         ::testing::Values(GridCase{"0 up at 25", 25, "0", true, 0},
                                           GridCase{"12.5 up at 25", 25, "12.5", true, 0},
                                           GridCase{"12.5 down at 25", 25, "12.5", false, 0},
                                           GridCase{"3 x < at 16", 16, "0", true, -3},
                                           GridCase{"-2.3 down at 5", 5, "-2.3", false, 2},
                                           GridCase{"7 up at 1", 1, "7", true, 0}));

TEST(KmGridPlaceOf, TakesTheFirstPlaceWhereTheGridReadsTheValue) {
  // Lines at 40i + 20 px labelled 12, 11, ..., 1, 0, 0, -1.
  const KmTable table = TableOf(25, "12.5", false);
  const KmGrid down(table, 25, {0, false, false});
  EXPECT_EQ(down.PlaceOf(11'750), 750);  // a quarter from line 0 at 20 px to 60 px
  EXPECT_EQ(down.PlaceOf(12'000), 500);
  // -0.3 is read after both lines labelled 0; the first is at 500 px.
  EXPECT_EQ(down.PlaceOf(-300), 512 * 25);
  // Before line 0 the grid reads nothing, so 12.2 has no place.
  EXPECT_EQ(down.PlaceOf(12'200), std::nullopt);
  EXPECT_EQ(KmGrid(table, 0, {0, false, false}).PlaceOf(11'750), std::nullopt);
}

// The table's 5001 lines span 5000 km: past the last one the grid reads
// nothing, and where it would read a value were it to go on is a kilometre
// a line on from the last.
TEST(KmGridPlaceBeyondEnd, IsWhereTheGridWouldGoOnPastItsLastLine) {
  const KmTable up = TableOf(1000, "100", true);
  const KmGrid grid(up, 1000, {0, true, true});
  EXPECT_EQ(grid.LastLineLabel(), "5100");
  EXPECT_EQ(grid.PlaceOf(5'200'000), std::nullopt);
  EXPECT_EQ(grid.PlaceOf(5'100'000), 5'000'000);
  EXPECT_EQ(grid.PlaceBeyondEnd(5'200'000), 5'100'000);
  EXPECT_EQ(grid.PlaceBeyondEnd(5'100'001), 5'000'001);
  for (const Extended read : {Extended{5'100'000}, Extended{4'000'000}, Extended{0}}) {
    EXPECT_EQ(grid.PlaceBeyondEnd(read), std::nullopt) << "the grid reads it";
  }
  EXPECT_EQ(KmGrid(up, 0, {0, true, true}).PlaceBeyondEnd(5'200'000), std::nullopt);

  const KmTable down = TableOf(1000, "0", false);
  const KmGrid downGrid(down, 1000, {0, false, false});
  EXPECT_EQ(downGrid.LastLineLabel(), "-5000");
  EXPECT_EQ(downGrid.PlaceBeyondEnd(-5'500'000), 5'500'000);
  EXPECT_EQ(downGrid.PlaceBeyondEnd(5'500'000), std::nullopt);
  EXPECT_EQ(downGrid.PlaceBeyondEnd(std::numeric_limits<Extended>::infinity()), std::nullopt);
}

// The lines a chart shows: those whose kilometre, placed without the
// shift, overlaps its columns, as testing each entry in turn gives them.
TEST(KmGridLinesOn, AreTheLinesWhoseKilometreOverlapsTheChart) {
  const int32_t kMin = std::numeric_limits<int32_t>::min();
  const KmTable table;
  for (int32_t scale : {1, 16, 25, 1000, 4999, -1, -25, kMin}) {
    for (int32_t offset : {kMin, -4'999'000, -985, 0, 984, 1'000'000}) {
      const KmLineRange range = KmGrid(table, scale, {offset, true, true}).LinesOn(985);
      int32_t on = 0;
      for (int32_t i = 0; i < kKmPostCount; ++i) {
        const Extended from = static_cast<Extended>(i) * 1000 / scale + offset;
        const Extended to = static_cast<Extended>(i + 1) * 1000 / scale + offset;
        const bool shown = to > 0 && from < 985;
        on += shown;
        EXPECT_EQ(shown, i >= range.First && i < range.End) << "scale " << scale << " offset " << offset << " line " << i;
      }
      EXPECT_EQ(on, std::max(range.End - range.First, 0)) << "scale " << scale << " offset " << offset;
    }
  }
  EXPECT_THROW(KmGrid(table, 0, {}).LinesOn(985), Error);
}

}  // namespace
}  // namespace lenta
