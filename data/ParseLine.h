#pragma once
#include <cstdint>
#include <string_view>

namespace lenta {

// The values of one recording line, in the order the line holds them.
struct ParsedLine {
  float Speed = 0;          // metres per second, as recorded
  int32_t MinuteOfDay = 0;  // hours * 60 + minutes, wrapping modulo 2^32
  int32_t Seconds = 0;
  uint16_t Code = 0;        // low 16 bits of field 5
  uint16_t Step = 0;        // low 16 bits of field 6
  float AuxValue = 0;
};

// Cuts a line (without its line end) at "#" into seven fields and converts
// them left to right; the first failing field throws its Error.
ParsedLine ParseLine(std::string_view line);

}  // namespace lenta
