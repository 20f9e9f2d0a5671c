/*
 * Checks the text of labels made from floats and 64-bit integers. Each formatter writes into a
 * caller's buffer, and its result bounds the text, so the comparison needs no terminating NUL.
 */
#include "grid/LabelText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <utility>

namespace lenta {
namespace {

TEST(LabelText, WholeNumbersWithoutDecimals) {
  struct Case {
    float Value;
    const char* Text;
  };
  // Halves go to the even neighbour (2.5 to 2, 3.5 to 4), and a zero result carries no sign. From
  // 1e19f on, values exceed int64_t, yet every digit of the stored float must appear.
  const Case cases[] = {
      {12, "12"},
      {0, "0"},
      {-3, "-3"},
      {-0.0f, "0"},
      {-0.25f, "0"},
      {2.5f, "2"},
      {3.5f, "4"},
      {-2.5f, "-2"},
      {16777216, "16777216"},
      {1e19f, "9999999980506447872"},
      {-1e20f, "-100000002004087734272"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
      {std::numeric_limits<float>::infinity(), "INF"},
      {-std::numeric_limits<float>::infinity(), "-INF"},
      {std::numeric_limits<float>::quiet_NaN(), "NAN"},
  };
  for (const Case& c : cases) {
    char buf[kFloatTextSize];
    EXPECT_EQ(std::string_view(buf, FormatWhole(c.Value, buf)), c.Text) << c.Value;
  }
}

TEST(LabelText, Integers) {
  // The lowest int64_t has no positive counterpart, so negating it first would overflow.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"}, {-7, "-7"}, {150, "150"}, {std::numeric_limits<int64_t>::min(), "-9223372036854775808"}};
  for (const auto& [value, text] : cases) {
    char buf[kIntTextSize];
    EXPECT_EQ(std::string_view(buf, FormatInt(value, buf)), text);
  }
}

}  // namespace
}  // namespace lenta
