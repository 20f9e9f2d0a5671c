/*
 * Checks that a review keeps an entry only while it holds a verdict or a comment, and keeps
 * remarks sorted by place.
 */
#include "analysis/Review.h"

#include <gtest/gtest.h>

namespace lenta {
namespace {

TEST(ReviewTest, AnEntryLeftWithNeitherVerdictNorCommentGoes) {
  Review review;
  const EventKey key{EventKind::Red, 7, 9};
  EXPECT_TRUE(review.SetVerdict(key, Verdict::Confirmed));
  EXPECT_FALSE(review.SetVerdict(key, Verdict::Confirmed));
  EXPECT_TRUE(review.SetComment(key, "x"));
  EXPECT_TRUE(review.SetVerdict(key, Verdict::None));
  // The comment "x" still holds the entry after its verdict is cleared.
  EXPECT_EQ(review.Events.size(), 1u);
  EXPECT_TRUE(review.SetComment(key, ""));
  EXPECT_TRUE(review.Events.empty());
  // Clearing an absent entry reports no change and must not create one.
  EXPECT_FALSE(review.SetVerdict(key, Verdict::None));
  EXPECT_TRUE(review.Events.empty());
}

TEST(ReviewTest, RemarksKeepTheOrderOfTheirPlaces) {
  Review review;
  EXPECT_EQ(review.AddRemark({500, "b"}), 0u);
  EXPECT_EQ(review.AddRemark({100, "a"}), 0u);
  // An equal place goes after those already there: 100, 500, 500 gives index 2.
  EXPECT_EQ(review.AddRemark({500, "c"}), 2u);
  ASSERT_EQ(review.Remarks.size(), 3u);
  EXPECT_EQ(review.Remarks[1].Text, "b");
}

}  // namespace
}  // namespace lenta
