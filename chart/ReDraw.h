#pragma once
#include <cstdint>
#include <string_view>

#include "chart/Canvas.h"
#include "data/RunState.h"

namespace lenta {

// What the chart reads from the window at the moment of drawing.
struct TViewControls {
  std::string_view Edit1Text = "25";  // scale, metres per pixel
  bool CheckBox1Checked = false;      // real-tape mode
  bool RadioButton1Checked = true;    // kilometres count up
};

// Paints the whole chart at Offset onto the canvas, whose Width and Height
// are the image's. Stores the scale read from Edit1Text into state.Scale
// first. Throws Error at the failing step, leaving what was painted.
void ReDraw(RunState& state, Canvas& canvas, const TViewControls& view, int32_t Offset);

}  // namespace lenta
