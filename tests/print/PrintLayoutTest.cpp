#include "print/PrintLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace lenta {
namespace {

// Millimetres with at most two decimals, in hundredths: the command line
// writes them with a point, the window's field with a point or a comma.
TEST(ReadHundredthsPerKm, TakesTwoDecimalsAfterThePointOrWhereAskedTheComma) {
  struct Case {
    const char* text;
    std::optional<int32_t> point;
    std::optional<int32_t> pointOrComma;
  };
  const Case cases[] = {
      {"10", 1000, 1000},         {"2.5", 250, 250},
      {"2,5", std::nullopt, 250}, {"0,01", std::nullopt, 1},
      {"12.", 1200, 1200},        {",5", std::nullopt, 50},
      {"2,555", std::nullopt, std::nullopt}, {"1,2.5", std::nullopt, std::nullopt},
      {"1.000,5", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
      {",", std::nullopt, std::nullopt},     {"-1", std::nullopt, std::nullopt},
      {"2 5", std::nullopt, std::nullopt},   {"12345678", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadHundredthsPerKm(c.text), c.point) << '"' << c.text << '"';
    EXPECT_EQ(ReadHundredthsPerKm(c.text, DecimalSeparator::PointOrComma), c.pointOrComma) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace lenta
