#pragma once
// The time of day of a sample as text.
#include <cstdint>
#include <string>

#include "data/TSample.h"

namespace lenta {

// Writes a sample's time as HH:MM:SS: Minutes div 60, Minutes mod 60 and
// Seconds as recorded, each with two digits at least (so 65535 minutes and
// 65535 seconds give 1092:15:65535). Needs 14 characters at most; returns
// the end of the text.
char* PutTime(char* p, uint16_t minutes, uint16_t seconds);
inline constexpr size_t kTimeTextSize = 14;

// The same as a string.
std::string TimeText(const TSample& sample);

}  // namespace lenta
