#pragma once
// The kilometre grid's part of a view: the number written at each kilometre
// line and the grid's phase, as KmInit sets them.
#include <array>

namespace lenta {

inline constexpr int kKmPostCount = 5001;  // kilometre lines 0 .. 5000

struct KmTable {
  float GridShift = 0;  // phase of the kilometre grid, pixels
  std::array<float, kKmPostCount> KmPosts{};
};

}  // namespace lenta
