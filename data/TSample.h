#pragma once
#include <cstdint>

namespace lenta {

// One stored sample of a run: three singles and four unsigned 16-bit fields.
struct TSample {
  float Speed = 0;     // km/h
  float Distance = 0;  // metres since the start of the recording
  float AuxValue = 0;  // as recorded
  uint16_t IndicationCode = 0;
  uint16_t StepValue = 0;
  uint16_t Minutes = 0;  // minute of the day, low 16 bits of hours * 60 + minutes
  uint16_t Seconds = 0;  // low 16 bits of the recorded seconds
};
static_assert(sizeof(TSample) == 20, "a sample costs 20 bytes");

}  // namespace lenta
