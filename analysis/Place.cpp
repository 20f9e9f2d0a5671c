#include "analysis/Place.h"

#include <cmath>

#include "chart/ChartStages.h"

namespace lenta {

namespace {

// Quotients beyond this lie past every column on any screen.
constexpr Extended kColumnReach = 0x1p62L;
constexpr int32_t kLastLine = kKmPostCount - 1;

// The column of kilometre line i less the offset, as the grid and the
// readout place it. Throws Error for a grid shift too large to place it.
Extended LineColumn(const View& view, const KmGridView& grid, int32_t i) {
  const Extended shift =
      grid.ShiftCountsUp ? -static_cast<Extended>(view.GridShift) : static_cast<Extended>(view.GridShift);
  return static_cast<Extended>(Round(static_cast<Extended>(i * 1000) / static_cast<Extended>(view.Scale) + shift));
}

Extended Sense(const KmGridView& grid) { return grid.LabelsCountUp ? 1 : -1; }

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

int32_t SampleUnder(const Run& run, int32_t scale, Extended d) {
  const std::optional<int64_t> column = ColumnOf(d, scale);
  return column ? SampleAt(run, scale, 0, *column) : 0;
}

std::optional<Extended> DistanceOfKm(const View& view, const KmGridView& grid, Extended metres) {
  if (view.Scale == 0 || !std::isfinite(metres)) return std::nullopt;
  const Extended scale = view.Scale;
  const Extended sense = Sense(grid);
  try {
    auto line = [&](int32_t i) { return LineColumn(view, grid, i); };
    Extended here = line(0);
    for (int32_t i = 0; i < kKmPostCount; ++i) {
      const Extended share = (metres - static_cast<Extended>(view.KmPosts[static_cast<size_t>(i)]) * 1000) / 1000 * sense;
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

bool GridEndsBefore(const Run& run, const View& view, const KmGridView& grid, Extended metres) {
  if (view.Scale == 0 || !std::isfinite(metres)) return false;
  const Extended beyond = (metres - static_cast<Extended>(view.KmPosts[kLastLine]) * 1000) * Sense(grid);
  if (!(beyond > 0)) return false;
  try {
    const Extended place = LineColumn(view, grid, kLastLine) * static_cast<Extended>(view.Scale) + beyond;
    return SampleUnder(run, view.Scale, place) != 0;
  } catch (const Error&) {
    return false;
  }
}

std::string LastLineLabel(const KmTable& table) {
  char text[kFloatTextSize];
  return {text, FormatWhole(table.KmPosts[kLastLine], text)};
}

}  // namespace lenta
