#include "analysis/Place.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "RunFixture.h"

namespace lenta {
namespace {

TEST(ColumnOf, RoundsAsTheChartPlacesASample) {
  EXPECT_EQ(ColumnOf(100, 25), 4);
  EXPECT_EQ(ColumnOf(37.5L, 25), 2);  // 1.5 to the even neighbour
  EXPECT_EQ(ColumnOf(62.5L, 25), 2);  // 2.5 likewise
  EXPECT_EQ(ColumnOf(-62.5L, 25), -2);
  EXPECT_EQ(ColumnOf(100, -25), -4);
  EXPECT_EQ(ColumnOf(100, 0), std::nullopt);
  EXPECT_EQ(ColumnOf(std::numeric_limits<float>::max(), 1), std::nullopt);
  EXPECT_EQ(ColumnOf(std::numeric_limits<Extended>::infinity(), 25), std::nullopt);
  EXPECT_EQ(ColumnOf(std::numeric_limits<Extended>::quiet_NaN(), 25), std::nullopt);
}

TEST(SampleUnder, IsTheSampleTheReadoutShowsAtThePlacesColumn) {
  // Columns 4, 8 and 12 at 25 m/px; sample 1's bar starts at column 0.
  const lenta::Run run = test::RunOf({{100, 1, 0, 0, 1}, {200, 2, 0, 0, 2}, {300, 3, 0, 0, 3}});
  struct Case {
    Extended place;
    int32_t sample;
  };
  // Columns 4.5 and 12.5 round to the even neighbour, 5.5 and 13.5 up.
  const Case cases[] = {{0, 1},   {112.4L, 1}, {112.5L, 1}, {137.5L, 2}, {200, 2},   {212.5L, 2},
                        {300, 3}, {312.5L, 3}, {337.5L, 0}, {-12.5L, 1}, {-13, 0}};
  for (const Case& c : cases) EXPECT_EQ(SampleUnder(run, 25, c.place), c.sample) << static_cast<double>(c.place);
}

struct GridCase {
  const char* name;
  int32_t scale;
  const char* start;
  bool countUp;
  float extraShift;  // as "<" and ">" add to GridShift
};
void PrintTo(const GridCase& c, std::ostream* out) { *out << c.name; }

class DistanceOfKmTest : public ::testing::TestWithParam<GridCase> {
 protected:
  View Grid() const {
    const GridCase& c = GetParam();
    View view = test::ViewAt(c.scale, c.start, c.countUp);
    view.GridShift += c.extraShift;
    return view;
  }
  KmGridView Sense() const { return {0, GetParam().countUp, GetParam().countUp}; }
};

// What the readout shows at a column leads to a place whose column reads
// the same: that column itself, or an earlier one where the labels repeat
// (counting down across 0, two lines are labelled 0).
TEST_P(DistanceOfKmTest, LeadsToTheFirstColumnThatReadsTheKilometre) {
  const View view = Grid();
  int same = 0;
  int checked = 0;
  for (int64_t x = 0; x < 985; ++x) {
    const std::optional<int64_t> metres = KmMetresAt(view, Sense(), x);
    if (!metres) continue;
    const std::optional<Extended> place = DistanceOfKm(view, Sense(), static_cast<Extended>(*metres));
    ASSERT_TRUE(place) << "x " << x;
    const std::optional<int64_t> column = ColumnOf(*place, view.Scale);
    ASSERT_TRUE(column);
    EXPECT_LE(*column, x);
    EXPECT_EQ(KmMetresAt(view, Sense(), *column), metres) << "x " << x;
    same += *column == x;
    ++checked;
  }
  EXPECT_GT(checked, 900);
  EXPECT_GT(same, checked - 100);
}

INSTANTIATE_TEST_SUITE_P(Grids, DistanceOfKmTest,
                         ::testing::Values(GridCase{"0 up at 25", 25, "0", true, 0},
                                           GridCase{"12.5 up at 25", 25, "12.5", true, 0},
                                           GridCase{"12.5 down at 25", 25, "12.5", false, 0},
                                           GridCase{"3 x < at 16", 16, "0", true, -3},
                                           GridCase{"-2.3 down at 5", 5, "-2.3", false, 2},
                                           GridCase{"7 up at 1", 1, "7", true, 0}));

TEST(DistanceOfKm, TakesTheFirstPlaceWhereTheGridReadsTheValue) {
  // Lines at 40i + 20 px labelled 12, 11, ..., 1, 0, 0, -1.
  View view = test::ViewAt(25, "12.5", false);
  const KmGridView down{0, false, false};
  EXPECT_EQ(DistanceOfKm(view, down, 11'750), 750);  // a quarter from line 0 at 20 px to 60 px
  EXPECT_EQ(DistanceOfKm(view, down, 12'000), 500);
  // -0.3 is read after both lines labelled 0; the first is at 500 px.
  EXPECT_EQ(DistanceOfKm(view, down, -300), 512 * 25);
  // Before line 0 the grid reads nothing, so 12.2 has no place.
  EXPECT_EQ(DistanceOfKm(view, down, 12'200), std::nullopt);
  view.Scale = 0;
  EXPECT_EQ(DistanceOfKm(view, down, 11'750), std::nullopt);
}

// The table's 5001 lines span 5000 km; past the last one the grid reads
// nothing, and that is why only where the run goes on.
TEST(GridEndsBefore, IsTrueOfAValuePastTheLastLineThatTheRunReaches) {
  const KmGridView up{0, true, true};
  const KmGridView down{0, false, false};
  const lenta::Run run = test::RunOf({{6'000'000, 100, 10, 0, 0}});
  View view = test::ViewAt(1000, "100", true);
  EXPECT_EQ(LastLineLabel(view), "5100");
  EXPECT_EQ(DistanceOfKm(view, up, 5'200'000), std::nullopt);
  EXPECT_TRUE(GridEndsBefore(run, view, up, 5'200'000));
  EXPECT_TRUE(GridEndsBefore(run, view, up, 5'100'001));
  for (const Extended read : {Extended{5'100'000}, Extended{4'000'000}, Extended{0}}) {
    EXPECT_FALSE(GridEndsBefore(run, view, up, read)) << "the grid reads it";
  }
  EXPECT_FALSE(GridEndsBefore(run, view, up, 7'000'000)) << "past the run as well";

  view = test::ViewAt(1000, "0", false);
  EXPECT_EQ(LastLineLabel(view), "-5000");
  EXPECT_TRUE(GridEndsBefore(run, view, down, -5'500'000));
  EXPECT_FALSE(GridEndsBefore(run, view, down, 5'500'000));
  EXPECT_FALSE(GridEndsBefore(run, view, down, -4'000'000));

  const lenta::Run shorter = test::RunOf({{4'000'000, 100, 10, 0, 0}});
  View shorterView = test::ViewAt(1000, "0", true);
  EXPECT_FALSE(GridEndsBefore(shorter, shorterView, up, 5'500'000));
  shorterView.Scale = 0;
  EXPECT_FALSE(GridEndsBefore(shorter, shorterView, up, 5'500'000));
}

}  // namespace
}  // namespace lenta
