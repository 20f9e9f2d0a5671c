/*
 * Checks the pixel arithmetic of the chart against reference results worked out the plain way.
 * ChartRound, ChartMapping and RoundProduct are held to Round on Extended values, and LeftSkip is
 * held to the columns the mapping itself gives, so when both groups fail the mapping is the place
 * to start. The random generators have fixed seeds, which makes the same distances come up again
 * on the next run with the same library.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "chart/ChartMapping.h"
#include "data/Error.h"

namespace lenta {
namespace {

TEST(ChartRoundTest, AgreesWithRoundOnHalvesAndNearThem) {
  // Ties go to the even neighbour: 62.5 gives 62, 1.5 gives 2, -2.5 gives -2. The nextafter values
  // lie one Extended step off a tie or a power of two. The large ones go up to the ends of
  // int64_t, where -2^63 still fits and 2^63 does not.
  const Extended values[] = {0.0L,
                             -0.0L,
                             0.5L,
                             1.5L,
                             2.5L,
                             -0.5L,
                             -1.5L,
                             -2.5L,
                             62.5L,
                             112.5L,
                             -134.5L,
                             std::nextafter(0.5L, 0.0L),
                             std::nextafter(0.5L, 1.0L),
                             std::nextafter(-2.5L, 0.0L),
                             0x1p61L + 0.5L,
                             -0x1p61L - 0.5L,
                             std::nextafter(0x1p62L, 0.0L),
                             std::nextafter(0x1p61L, 0.0L),
                             0x1p61L,
                             std::nextafter(-0x1p62L, 0.0L),
                             0x1p62L,
                             -0x1p62L,
                             0x1p63L - 1024,
                             -0x1p63L,
                             std::numeric_limits<Extended>::denorm_min()};
  // The message narrows to double, so a neighbour of 0.5 can be printed as 0.5 itself.
  for (Extended v : values) EXPECT_EQ(ChartRound(v), Round(v)) << static_cast<double>(v);
}

TEST(ChartRoundTest, AgreesWithRoundOnQuotientsOfDistances) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<uint32_t> bits;
  std::uniform_int_distribution<int32_t> scales(-3000, 3000);
  for (int n = 0; n < 200000; ++n) {
    // Random bits taken as a float reach very small and very large exponents alike, which a
    // uniform range of distances would hardly touch. They also yield infinities and NaN, skipped
    // below together with scale 0.
    uint32_t raw = bits(rng);
    float d;
    std::memcpy(&d, &raw, sizeof d);
    const int32_t scale = scales(rng);
    if (!std::isfinite(d) || scale == 0) continue;
    const Extended q = static_cast<Extended>(d) / scale;
    // Quotients this large do not fit int64_t, and the test of reported errors covers them.
    if (std::fabs(q) >= 0x1p63L) continue;
    ASSERT_EQ(ChartRound(q), Round(q)) << d << " / " << scale;
    // Adding a half turns a whole quotient into a tie: 75 / 25 = 3 becomes 3.5 and must give 4.
    ASSERT_EQ(ChartRound(q + 0.5L), Round(q + 0.5L)) << d << " / " << scale << " + 0.5";
  }
}

TEST(ChartRoundTest, ReportsWhatRoundCannotTake) {
  // 2^63 is the first value above the int64_t range, so the upper limit itself must already be
  // refused.
  for (Extended v :
       {0x1p63L, -0x1p64L, std::numeric_limits<Extended>::infinity(), std::numeric_limits<Extended>::quiet_NaN()}) {
    EXPECT_THROW(ChartRound(v), Error) << static_cast<double>(v);
  }
}

TEST(ChartMappingTest, ColumnsAndTheShiftBeforeRounding) {
  const ChartMapping map(-7, 40);
  EXPECT_EQ(map.X(20), -7);                 // 0.5 goes to 0
  EXPECT_EQ(map.X(60), -5);                 // 1.5 goes to 2
  // The shift joins the quotient before rounding: 0.5 - 135 = -134.5 gives -134, and -7 - 134 =
  // -141. Rounding 0.5 first would give 0 - 135 and so column -142.
  EXPECT_EQ(map.XShifted(20, -135), -141);  // Round(-134.5) = -134
  EXPECT_EQ(ChartMapping(0, -25).X(1000), -40);
}

// The rule as stated: the quotient and the sum in extended precision.
int64_t ExactColumn(int32_t offset, int32_t scale, float d, int64_t shift) {
  // The offset stays outside Round. Moving it inside could change the result, because an odd
  // offset changes which neighbour of a tie is even.
  return offset + Round(static_cast<Extended>(d) / scale + static_cast<Extended>(shift));
}

TEST(ChartMappingTest, AgreesWithExtendedPrecisionAtTiesAndTheirNeighbours) {
  // Distances that put the quotient exactly on a half, and one float step
  // either side of it, for scales with short and long reciprocals.
  for (int32_t scale : {1, 3, 7, 25, 40, 48, 64, 333, 1000, 1999, 65537, -1, -25, -333}) {
    for (int64_t k : {0LL, 1LL, 2LL, 17LL, 1000LL, 123456LL, 9999999LL, -1LL, -40000LL}) {
      // For k = 2 and scale 25 this is 62.5, whose quotient 2.5 goes to 2, while the next float
      // above it must go to 3. Where the product needs more digits than a float holds, the value
      // is only close to the tie.
      const float tie = static_cast<float>((static_cast<Extended>(k) + 0.5L) * scale);
      for (float d : {tie, std::nextafter(tie, -INFINITY), std::nextafter(tie, INFINITY)}) {
        // Odd and even shifts are both needed: for k = 0, -135 gives -134.5 and so -134, while
        // -216 gives -215.5 and so -216.
        for (int64_t shift : {0LL, -216LL, -135LL, 5400LL}) {
          const ChartMapping map(3, scale);
          ASSERT_EQ(map.XShifted(d, shift), ExactColumn(3, scale, d, shift)) << d << " / " << scale << " + " << shift;
        }
      }
    }
  }
}

TEST(ChartMappingTest, AgreesWithExtendedPrecisionOnRandomDistances) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> distances(-2e7f, 2e7f);
  std::uniform_int_distribution<int32_t> scales(-2500, 2500);
  std::uniform_int_distribution<uint32_t> bits;
  for (int n = 0; n < 300000; ++n) {
    const int32_t scale = scales(rng);
    if (scale == 0) continue;
    float d = distances(rng);
    // One distance in four comes from raw bits instead of the uniform range.
    if (n % 4 == 0) {
      // Every binade, with the quotient's extremes left to the exact path.
      const uint32_t raw = bits(rng);
      std::memcpy(&d, &raw, sizeof d);
      if (!std::isfinite(d) || std::fabs(static_cast<Extended>(d) / scale) > 0x1p60L) continue;
    }
    const ChartMapping map(-11, scale);
    ASSERT_EQ(map.X(d), ExactColumn(-11, scale, d, 0)) << d << " / " << scale;
    ASSERT_EQ(map.XShifted(d, -216), ExactColumn(-11, scale, d, -216)) << d << " / " << scale;
  }
}

TEST(ChartMappingTest, ReportsDistancesRoundCannotTake) {
  // With scale 1 the distance is its own quotient, so 3e38 goes straight past the int64_t range of
  // about 9.2e18.
  const ChartMapping map(0, 1);
  EXPECT_THROW(map.X(3e38f), Error);
  EXPECT_THROW(map.X(std::numeric_limits<float>::quiet_NaN()), Error);
  EXPECT_THROW(map.X(-std::numeric_limits<float>::infinity()), Error);
}

TEST(RoundProductTest, AgreesWithTheExtendedProduct) {
  constexpr Extended kAux = 2.7999440011199776006L;
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> values(-400.0f, 400.0f);
  for (int n = 0; n < 200000; ++n) {
    const float v = values(rng);
    ASSERT_EQ(RoundProduct(2.0L, 2.0, v), Round(2.0L * v)) << v;
    // The factor is passed both as Extended and as double, and the double form of kAux is slightly
    // off. The expected value uses the Extended one, so that one decides the result.
    ASSERT_EQ(RoundProduct(kAux, static_cast<double>(kAux), v), Round(kAux * v)) << v;
  }
  // Doubling the quarters gives ties: 0.25 becomes 0.5 and goes to 0, 0.75 becomes 1.5 and goes to
  // 2, 1.25 becomes 2.5 and goes to 2. With 1e10 the product no longer fits 32 bits.
  for (float v : {0.25f, 0.75f, -0.25f, 1.25f, 150.0f, 14.286f, 1e10f}) {
    EXPECT_EQ(RoundProduct(2.0L, 2.0, v), Round(2.0L * v)) << v;
    EXPECT_EQ(RoundProduct(kAux, static_cast<double>(kAux), v), Round(kAux * v)) << v;
  }
  EXPECT_THROW(RoundProduct(2.0L, 2.0, 1e30f), Error);
}

TEST(LeftSkipTest, PassesOverExactlyTheColumnsAtOrLeftOfTheLimit) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> distances(-3e6f, 3e6f);
  // A negative scale turns the skipped side round, so large distances are passed over. At
  // 2,000,000,000 the quotients here stay below 0.002, and each distance falls on the offset's own
  // column.
  for (int32_t scale : {1, 3, 25, 1000, 2'000'000'000, -1, -25, -1000}) {
    for (int32_t offset : {-300000, -1000, 0, 10, 500000}) {
      for (int64_t after : {0LL, -20LL, 160LL}) {
        for (int64_t limit : {0LL, -1LL}) {
          const ChartMapping map(offset, scale);
          const LeftSkip skip(map, after, limit);
          for (int n = 0; n < 3000; ++n) {
            const float d =
                n < 8 ? std::array{0.0f, -0.0f, 1.0f, -1.0f, 25.0f, 12.5f, -12.5f, 1e-30f}[n] : distances(rng);
            // Equality checks both directions, a column skipped wrongly and one missed. With scale
            // 25, offset 10, after -20 and limit 0, the quotient must round to 0 or less, so 12.5
            // is still skipped (0.5 goes to 0) and the next float above it is not.
            ASSERT_EQ(skip.Skips(d), map.X(d) + after <= limit)
                << d << " scale " << scale << " offset " << offset << " after " << after << " limit " << limit;
          }
        }
      }
    }
  }
}

TEST(LeftSkipTest, PassesOverExactlyTheColumnsFromTheLowestToTheLimit) {
  constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
  std::mt19937 rng(78);
  for (int32_t scale : {1, 3, 25, -1, -7}) {
    for (int32_t offset : {std::numeric_limits<int32_t>::min(), -2147482948, 2147480000}) {
      for (int64_t before : {0LL, -216LL}) {
        const ChartMapping map(offset, scale);
        const TraceColumns columns{map, before, 0};
        // Here the skipped range also has a lower end: a column below the int32_t minimum must not
        // be passed over, although it lies left of -1.
        const LeftSkip skip(columns, -1, kLowest);
        // Distances whose columns lie within 300,000 pixels of the lowest.
        const auto wrap = static_cast<float>(static_cast<long double>(kLowest - offset) * scale);
        // The span is 300,000 pixels in distance units. The absolute value keeps the lower bound
        // below the upper one for negative scales, as the distribution requires.
        std::uniform_real_distribution<float> distances(wrap - 3e5f * std::abs(static_cast<float>(scale)),
                                                        wrap + 3e5f * std::abs(static_cast<float>(scale)));
        for (int n = 0; n < 3000; ++n) {
          const float d = n == 0 ? 0.0f : n == 1 ? wrap : distances(rng);
          const int64_t x = columns(d);
          ASSERT_EQ(skip.Skips(d), x >= kLowest && x <= -1)
              << d << " scale " << scale << " offset " << offset << " before " << before;
        }
      }
    }
  }
}

TEST(LeftSkipTest, NeverPassesOverWhatCouldFailOrWrap) {
  const ChartMapping map(0, 1);
  const LeftSkip skip(map, 0, 0);
  EXPECT_TRUE(skip.Skips(-1e17f));
  // From -1e19 down the column no longer fits int64_t and the mapping throws, so skipping such a
  // sample would hide the error. NaN is tried with both signs, since a decision on raw bits could
  // take the negative one for a very low distance.
  for (float d : {-3e38f, -1e19f, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                  -std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_FALSE(skip.Skips(d)) << d;
  }
}

}  // namespace
}  // namespace lenta
