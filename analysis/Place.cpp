#include "analysis/Place.h"

#include <cmath>

namespace lenta {

namespace {

// Quotients beyond this lie past every column on any screen.
constexpr Extended kColumnReach = 0x1p62L;

}  // namespace

std::optional<int64_t> ColumnOf(Extended d, int32_t scale) {
  if (scale == 0) return std::nullopt;
  const Extended q = d / static_cast<Extended>(scale);
  if (!(std::fabs(q) < kColumnReach)) return std::nullopt;
  return Round(q);
}

Extended DistanceAtColumn(int64_t X, int32_t offset, int32_t scale) {
  return (static_cast<Extended>(X) - static_cast<Extended>(offset)) * static_cast<Extended>(scale);
}

int32_t SampleUnder(const RunState& state, Extended d) {
  const std::optional<int64_t> column = ColumnOf(d, state.Scale);
  return column ? SampleAt(state, 0, *column) : 0;
}

std::optional<Extended> DistanceOfKm(const RunState& state, const KmGridView& grid, Extended metres) {
  if (state.Scale == 0 || !std::isfinite(metres)) return std::nullopt;
  const Extended scale = state.Scale;
  const Extended shift =
      grid.ShiftCountsUp ? -static_cast<Extended>(state.GridShift) : static_cast<Extended>(state.GridShift);
  const Extended sense = grid.LabelsCountUp ? 1 : -1;
  try {
    // The line's column less the offset, as the grid and the readout place it.
    auto line = [&](int32_t i) { return static_cast<Extended>(Round(static_cast<Extended>(i * 1000) / scale + shift)); };
    Extended here = line(0);
    for (int32_t i = 0; i < kKmPostCount; ++i) {
      const Extended share = (metres - static_cast<Extended>(state.KmPosts[static_cast<size_t>(i)]) * 1000) / 1000 * sense;
      if (i + 1 == kKmPostCount) return share == 0 ? std::optional<Extended>(here * scale) : std::nullopt;
      const Extended next = line(i + 1);
      // Two lines in one column leave no stretch to read between them.
      if (share >= 0 && share < 1 && next != here) return (here + share * (next - here)) * scale;
      here = next;
    }
  } catch (const Error&) {
    // A grid shift too large to place a line: nothing reads the value.
  }
  return std::nullopt;
}

}  // namespace lenta
