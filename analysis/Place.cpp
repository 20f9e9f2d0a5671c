/*
 * Converts between distances and screen columns at a scale, and finds the sample under a distance
 * by way of its column.
 */
#include "analysis/Place.h"

#include <cmath>

#include "analysis/Readout.h"

namespace lenta {

namespace {

// Quotients beyond this lie past every column on any screen.
constexpr Extended kColumnReach = 0x1p62L;

}  // namespace

std::optional<int64_t> ColumnOf(Extended d, int32_t scale) {
  if (scale == 0) return std::nullopt;
  const Extended q = d / static_cast<Extended>(scale);
  // The negated comparison also refuses a quotient that is not a number, so Round gets only values
  // that fit into 64 bits.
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

bool GridEndsBefore(const Run& run, const KmGrid& grid, Extended metres) {
  const std::optional<Extended> place = grid.PlaceBeyondEnd(metres);
  // True only when the grid names a place beyond its end for these metres and a sample still lies
  // under it.
  return place && SampleUnder(run, grid.Scale(), *place) != 0;
}

}  // namespace lenta
