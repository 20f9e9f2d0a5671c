#pragma once
// Places along the run, kept as distances in metres from its start, and how
// the chart shows them: the column of a place, the place a column stands
// for, the sample under a place, and whether the kilometre grid ends before
// a kilometre of the run. The grid itself is read both ways by KmGrid.
#include <cstdint>
#include <optional>

#include "data/Arith.h"
#include "data/Run.h"
#include "grid/KmGrid.h"

namespace lenta {

// The column that shows distance d, less the offset: Round(d / scale), as
// the chart places a sample. None when the scale is 0 or the quotient lies
// beyond every column (2^62 in magnitude).
std::optional<int64_t> ColumnOf(Extended d, int32_t scale);

// The distance at the middle of column X: (X - offset) * scale.
Extended DistanceAtColumn(int64_t X, int32_t offset, int32_t scale);

// The sample under a place at `scale`: the one that the readout shows at
// the place's column (analysis/Readout.h). 0 for none.
int32_t SampleUnder(const Run& run, int32_t scale, Extended d);

// Whether the grid reads `metres` nowhere because it ends before it: the
// kilometre table holds kKmPostCount lines, and past the last one the grid
// ends. True when the value lies beyond the last line's label in the
// counting direction and the place where the grid would read it, were it to
// go on a kilometre a line (KmGrid::PlaceBeyondEnd), lies under a sample.
bool GridEndsBefore(const Run& run, const KmGrid& grid, Extended metres);

}  // namespace lenta
