#pragma once
// Going to a place named by a kilometre of the grid or by a time of day.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "data/Arith.h"
#include "data/NumberReading.h"
#include "data/Run.h"
#include "grid/KmGrid.h"

namespace lenta {

// A kilometre written in full: optional sign, digits with an optional
// decimal separator ("123.4", "-0.5", "12.", and "123,4" where a comma is
// taken too); blanks around it are allowed. Gives metres.
std::optional<Extended> ReadKm(std::string_view text, DecimalSeparator separator = DecimalSeparator::Point);

// A time of day "H:MM" or "H:MM:SS" (hours 0 to 23, one or two digits);
// blanks around it are allowed. Gives seconds since midnight.
std::optional<int32_t> ReadTimeOfDay(std::string_view text);

// The place at which the grid reads `metres`, when a sample lies under it
// at the grid's scale.
std::optional<Extended> PlaceOfKm(const Run& run, const KmGrid& grid, Extended metres);

// Where a run lies as a grid reads it, for the message on a place the run
// does not reach: the kilometres (in metres) the grid reads at the columns
// of the run's start and of its last sample, none where the grid does not
// reach, and the last sample, whose time ends the run as sample 1's begins
// it.
struct RunReach {
  std::optional<int64_t> FromMetres;
  std::optional<int64_t> ToMetres;
  int32_t LastSample = 0;
};
// None for a run without samples.
std::optional<RunReach> ReachOnGrid(const Run& run, const KmGrid& grid);

// The first sample at or after a time of day, searched from the start of
// the run: a time before the first sample's means that time after
// midnight. The run's clock passes midnight where a sample's time lies more
// than half a day before the one of the sample before it; the search ends
// at the second such place. 0 when no sample reaches the time.
int32_t SampleAtTime(const Run& run, int32_t secondsOfDay);
// SampleAtTime of each time, in one pass over the run: the times are taken
// in the order the run reaches them, so that a table of many costs a sort
// and a walk, not a search each.
std::vector<int32_t> SamplesAtTimes(const Run& run, const std::vector<int32_t>& secondsOfDay);

}  // namespace lenta
