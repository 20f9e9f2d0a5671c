#include "analysis/Place.h"

#include <gtest/gtest.h>

#include <limits>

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

// The table's 5001 lines span 5000 km; past the last one the grid reads
// nothing, and that is why only where the run goes on.
TEST(GridEndsBefore, IsTrueOfAValuePastTheLastLineThatTheRunReaches) {
  const lenta::Run run = test::RunOf({{6'000'000, 100, 10, 0, 0}});
  const KmTable upTable = test::TableAt(1000, "100", true);
  const KmGrid up(upTable, 1000, {0, true, true});
  EXPECT_TRUE(GridEndsBefore(run, up, 5'200'000));
  EXPECT_TRUE(GridEndsBefore(run, up, 5'100'001));
  for (const Extended read : {Extended{5'100'000}, Extended{4'000'000}, Extended{0}}) {
    EXPECT_FALSE(GridEndsBefore(run, up, read)) << "the grid reads it";
  }
  EXPECT_FALSE(GridEndsBefore(run, up, 7'000'000)) << "past the run as well";

  const KmTable downTable = test::TableAt(1000, "0", false);
  const KmGrid down(downTable, 1000, {0, false, false});
  EXPECT_TRUE(GridEndsBefore(run, down, -5'500'000));
  EXPECT_FALSE(GridEndsBefore(run, down, 5'500'000));
  EXPECT_FALSE(GridEndsBefore(run, down, -4'000'000));

  const lenta::Run shorter = test::RunOf({{4'000'000, 100, 10, 0, 0}});
  const KmTable shorterTable = test::TableAt(1000, "0", true);
  EXPECT_FALSE(GridEndsBefore(shorter, KmGrid(shorterTable, 1000, {0, true, true}), 5'500'000));
  EXPECT_FALSE(GridEndsBefore(shorter, KmGrid(shorterTable, 0, {0, true, true}), 5'500'000));
}

}  // namespace
}  // namespace lenta
