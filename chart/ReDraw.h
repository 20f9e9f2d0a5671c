#pragma once
#include <cstdint>
#include <string_view>

#include "chart/Canvas.h"
#include "data/RunState.h"

namespace lenta {

// The view settings the chart reads at the moment of drawing: the window's
// scale edit, "Реальная лента" and the counting direction, or the CLI's
// options.
struct ViewSettings {
  std::string_view ScaleText = "25";  // scale, metres per pixel, as typed
  bool RealTape = false;              // real-tape mode
  bool CountUp = true;                // kilometres count up
};

// Paints the whole chart at Offset onto the canvas, whose Width and Height
// are the image's. Stores the scale read from ScaleText into state.Scale
// first. Throws Error at the failing step, leaving what was painted.
void ReDraw(RunState& state, Canvas& canvas, const ViewSettings& view, int32_t Offset);

}  // namespace lenta
