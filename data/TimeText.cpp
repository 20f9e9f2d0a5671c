#include "data/TimeText.h"

#include <array>
#include <charconv>
#include <cstring>

namespace lenta {
namespace {

constexpr unsigned kPairs = 100;

constexpr std::array<char, 2 * kPairs> MakeTwoDigits() {
  std::array<char, 2 * kPairs> digits{};
  for (unsigned i = 0; i < kPairs; ++i) {
    digits[2 * i] = static_cast<char>('0' + i / 10);
    digits[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return digits;
}
constexpr std::array<char, 2 * kPairs> kTwoDigits = MakeTwoDigits();

// Almost every part of a time is below 100, and comes from the table (the
// CSV export writes one time a row).
char* PutTwoDigitsAtLeast(char* p, unsigned value) {
  if (value < kPairs) {
    std::memcpy(p, &kTwoDigits[2 * value], 2);
    return p + 2;
  }
  return std::to_chars(p, p + 5, value).ptr;
}

}  // namespace

char* PutTime(char* p, uint16_t minutes, uint16_t seconds) {
  p = PutTwoDigitsAtLeast(p, minutes / 60u);
  *p++ = ':';
  p = PutTwoDigitsAtLeast(p, minutes % 60u);
  *p++ = ':';
  return PutTwoDigitsAtLeast(p, seconds);
}

std::string TimeText(const TSample& sample) {
  char text[kTimeTextSize];
  return {text, PutTime(text, sample.Minutes, sample.Seconds)};
}

}  // namespace lenta
