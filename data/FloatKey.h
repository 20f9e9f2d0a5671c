#pragma once
// Floats as unsigned keys in their numeric order (-0 just below +0, NaNs
// beyond the infinities: those with the sign bit below -infinity, the others
// above +infinity), and back. Written without a branch, so that scans over
// many samples can be vectorised.
#include <cstdint>
#include <cstring>

namespace lenta {

inline uint32_t FloatKey(float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  // All ones for a negative float, whose bits are then inverted.
  const auto sign = static_cast<uint32_t>(static_cast<int32_t>(bits) >> 31);
  return bits ^ (sign | 0x80000000u);
}

inline float FloatOfKey(uint32_t key) {
  const uint32_t bits = (key & 0x80000000u) != 0 ? (key & 0x7FFFFFFFu) : ~key;
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace lenta
