#include "data/TimeText.h"

#include <charconv>

namespace lenta {
namespace {

char* PutTwoDigitsAtLeast(char* p, unsigned value) {
  if (value < 10) *p++ = '0';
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
