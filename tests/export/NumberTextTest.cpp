#include "export/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace lenta {
namespace {

// Writes into a heap block of exactly the room the writers may use, so
// that the sanitizer build catches a store beyond it.
template <typename Writer>
std::string Written(Writer writer) {
  std::vector<char> room(kNumberTextRoom);
  char* end = writer(room.data());
  EXPECT_LE(static_cast<size_t>(end - room.data()), kNumberTextRoom);
  return {room.data(), end};
}

std::string StdText(float value) {
  char text[64];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

std::string StdText(uint32_t value) {
  char text[16];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

std::string Ours(float value) {
  return Written([value](char* p) { return PutShortestSingle(p, value); });
}

float FromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

// Compares a batch and reports the first few that differ, with their bits.
void ExpectSameAsToChars(const std::vector<float>& values) {
  int shown = 0;
  for (float value : values) {
    const std::string expected = StdText(value);
    const std::string actual = Ours(value);
    if (actual != expected && shown++ < 10) {
      ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<uint32_t>(value) << ": to_chars \"" << expected
                    << "\", ours \"" << actual << "\"";
    }
  }
}

TEST(ShortestSingle, SpecialValuesAndNotationBoundaries) {
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr float kMin = std::numeric_limits<float>::min();
  constexpr float kTrue = std::numeric_limits<float>::denorm_min();
  const std::vector<std::pair<float, const char*>> cases = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {kTrue, "1e-45"},
      {-kTrue, "-1e-45"},
      {FromBits(0x007FFFFF), "1.1754942e-38"},  // the largest denormal
      {kMin, "1.1754944e-38"},
      {-kMax, "-3.4028235e+38"},
      {kMax, "3.4028235e+38"},
      {1.0f, "1"},
      {34.5f, "34.5"},
      {100.008f, "100.008"},
      {0.1f, "0.1"},
      {0.001f, "0.001"},    // fixed and scientific are as long: fixed
      {0.0001f, "1e-04"},   // scientific is shorter
      {0.00015f, "0.00015"},
      {1.5e-5f, "1.5e-05"},
      {10000.0f, "10000"},  // a tie again
      {100000.0f, "1e+05"},
      {120000.0f, "120000"},
      {1200000.0f, "1200000"},  // a tie
      {12000000.0f, "1.2e+07"},
      {16777216.0f, "16777216"},
      {33554436.0f, "33554436"},
      // Fixed of a large whole number prints its exact value, not the
      // shortest digits padded with zeros (12345679 then 0000).
      {123456790528.0f, "123456790528"},
      {1e10f, "1e+10"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(Ours(value), text) << text;
  std::vector<float> values;
  for (const auto& [value, text] : cases) values.push_back(value);
  ExpectSameAsToChars(values);
}

TEST(ShortestSingle, NotFiniteValuesAsToChars) {
  // Decoded samples are always finite (the loader refuses overflow and
  // NaN), but the writer still gives what to_chars gives.
  ExpectSameAsToChars({std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()});
}

TEST(ShortestSingle, SameAsToCharsOnEveryClassOfSingle) {
  std::vector<float> values;
  // Around every power of two and of ten, where the rounding interval is
  // lopsided or the digit count and notation change: a few units each way.
  for (uint32_t biased = 0; biased < 255; ++biased) {
    for (int32_t d = -3; d <= 3; ++d) values.push_back(FromBits((biased << 23) + static_cast<uint32_t>(d)));
  }
  for (int e = -45; e <= 38; ++e) {
    const uint32_t bits = std::bit_cast<uint32_t>(std::pow(10.0f, static_cast<float>(e)));
    for (int32_t d = -3; d <= 3; ++d) values.push_back(FromBits(bits + static_cast<uint32_t>(d)));
  }
  // Short decimals as recordings hold them and as the quick way takes them
  // (every seventh number below 70,000 with 0 to 8 decimals) and their
  // neighbours; whole numbers near 2^24 and 2^25, where the unit grows
  // past 1.
  for (uint32_t n = 0; n < 70000; n += 7) {
    for (int decimals = 0; decimals <= 8; ++decimals) {
      const float v = static_cast<float>(n / std::pow(10.0, decimals));
      const uint32_t bits = std::bit_cast<uint32_t>(v);
      values.push_back(v);
      values.push_back(FromBits(bits + 1));
      values.push_back(FromBits(bits - 1));
    }
  }
  for (uint32_t n = (1u << 24) - 40; n < (1u << 24) + 40; ++n) values.push_back(static_cast<float>(n));
  for (uint32_t n = (1u << 25) - 40; n < (1u << 25) + 80; n += 2) values.push_back(static_cast<float>(n));
  // Random bit patterns of either sign, denormals among them.
  std::mt19937 random(20240611);
  for (int i = 0; i < 100'000; ++i) values.push_back(FromBits(static_cast<uint32_t>(random())));
  for (int i = 0; i < 10'000; ++i) values.push_back(FromBits(static_cast<uint32_t>(random()) & 0x807FFFFFu));
  const size_t positive = values.size();
  for (size_t i = 0; i < positive; ++i) values.push_back(-values[i]);
  ExpectSameAsToChars(values);
}

TEST(Unsigned, SameAsToChars) {
  std::vector<uint32_t> values = {0, 4294967295u};
  for (uint64_t power = 1; power <= 1'000'000'000; power *= 10) {
    for (uint64_t n : {power - 1, power, power + 1, 2 * power, 9 * power}) {
      if (n <= 4294967295u) values.push_back(static_cast<uint32_t>(n));
    }
  }
  for (uint32_t n = 0; n < 2000; ++n) values.push_back(n);
  std::mt19937 random(7);
  for (int i = 0; i < 20'000; ++i) values.push_back(static_cast<uint32_t>(random()) >> (random() % 32));
  for (uint32_t value : values) {
    ASSERT_EQ(Written([value](char* p) { return PutUnsigned(p, value); }), StdText(value)) << value;
  }
}

}  // namespace
}  // namespace lenta
