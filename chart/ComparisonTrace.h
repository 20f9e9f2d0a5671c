#pragma once
// The speed trace of a comparison run over a finished chart: drawn after
// ReDraw, like the markers, with the speed trace's pen width, speed grid
// and pixel rule, in a colour of its own. It only adds to the chart.
#include <cstdint>

#include "chart/Canvas.h"
#include "data/Run.h"

namespace lenta {

// Draws the speed trace of `aligned`, a run whose distances are the main
// run's (analysis/Compare.h, AlignToMain), at the scale and offset of the
// main chart's last redraw. Throws Error as the speed trace does.
void DrawComparisonTrace(const Run& aligned, Canvas& canvas, int32_t scale, int32_t Offset);

}  // namespace lenta
