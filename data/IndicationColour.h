#pragma once
// The colour an indication code shows on the tape. The chart's bars and the
// events of a run both follow this one rule: codes up to kLastColourCode
// set a colour, larger codes continue the colour before them, and before
// the first code that sets one there is none.
#include <array>
#include <cstdint>
#include <string_view>

namespace lenta {

enum class IndicationColour : uint8_t { None, White, Red, Yellow, Green };

inline constexpr uint16_t kLastColourCode = 7;

inline constexpr std::array<IndicationColour, kLastColourCode + 1> kColourOfCode = {
    IndicationColour::White,  IndicationColour::Red,    IndicationColour::White, IndicationColour::Yellow,
    IndicationColour::Yellow, IndicationColour::Yellow, IndicationColour::Green, IndicationColour::Green,
};

// The colour after a sample with `code` whose predecessor showed `current`.
constexpr IndicationColour NextColour(IndicationColour current, uint16_t code) {
  return code <= kLastColourCode ? kColourOfCode[code] : current;
}

// The number of colours a sample can show, None included.
inline constexpr int kColourCount = 5;

// "white", "red", "yellow", "green", and "" for none.
constexpr std::string_view ColourName(IndicationColour colour) {
  constexpr std::string_view kNames[kColourCount] = {"", "white", "red", "yellow", "green"};
  return kNames[static_cast<int>(colour)];
}

}  // namespace lenta
