#include "scale/KmInit.h"

#include <array>

#include "data/Arith.h"
#include "data/NumberReading.h"

namespace lenta {

void KmInit(KmTable& table, int32_t Scale, std::string_view startText, bool countUp) {
  // Everything is worked out first and stored at the end, so that a failing
  // step leaves GridShift and KmPosts as they were.
  const float start = ToSingle(LenientReal(startText));
  const int64_t divisor = Round(Divide(1000.0L, Scale));
  // start * 1000 is exact in extended precision; only the quotient rounds.
  const int64_t dividend = Round(Divide(static_cast<Extended>(start) * 1000.0L, Scale));
  const float gridShift = static_cast<float>(IntMod(dividend, divisor));

  std::array<float, kKmPostCount> posts{};
  float km = start;
  const Extended step = countUp ? 1.0L : -1.0L;
  for (float& post : posts) {
    post = static_cast<float>(Trunc(km));
    km = ToSingle(static_cast<Extended>(km) + step);
  }

  table.GridShift = gridShift;
  table.KmPosts = posts;
}

}  // namespace lenta
