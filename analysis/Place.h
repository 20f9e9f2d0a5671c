#pragma once
// Places along the run, kept as distances in metres from its start, and how
// the chart shows them: the column of a place, the place a column stands
// for, the sample under a place and the kilometre grid read both ways.
#include <cstdint>
#include <optional>
#include <string>

#include "chart/Readout.h"
#include "data/Arith.h"
#include "chart/View.h"
#include "data/Run.h"

namespace lenta {

// The column that shows distance d, less the offset: Round(d / scale), as
// the chart places a sample. None when the scale is 0 or the quotient lies
// beyond every column (2^62 in magnitude).
std::optional<int64_t> ColumnOf(Extended d, int32_t scale);

// The distance at the middle of column X: (X - offset) * scale.
Extended DistanceAtColumn(int64_t X, int32_t offset, int32_t scale);

// The sample under a place at `scale`: the one that the readout shows at
// the place's column (chart/Readout.h). 0 for none.
int32_t SampleUnder(const Run& run, int32_t scale, Extended d);

// The first place along the grid at which it reads `metres` (a kilometre
// times 1000), the inverse of KmMetresAt: on the stretch from line i to
// line i + 1 the grid reads label i plus (counting up) or minus (counting
// down) the share of the way, and the place is that share of the way
// between the two lines' columns. None when the scale is 0 or no stretch
// reads the value.
std::optional<Extended> DistanceOfKm(const View& view, const KmGridView& grid, Extended metres);

// Whether the grid reads `metres` nowhere because it ends before it: the
// kilometre table holds kKmPostCount lines, and past the last one the grid
// ends. True when the value lies beyond the last line's label in the
// counting direction and the place where the grid would read it, were it to
// go on a kilometre a line, lies under a sample.
bool GridEndsBefore(const Run& run, const View& view, const KmGridView& grid, Extended metres);

// The label of the grid's last line, as the chart writes it ("5000").
std::string LastLineLabel(const KmTable& table);

}  // namespace lenta
