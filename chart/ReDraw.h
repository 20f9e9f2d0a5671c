#pragma once
#include <cstdint>
#include <string_view>

#include "chart/Canvas.h"
#include "chart/View.h"
#include "data/Run.h"

namespace lenta {

// The view settings the chart reads at the moment of drawing: the window's
// scale edit, "Реальная лента" and the counting direction, or the CLI's
// options.
struct ViewSettings {
  std::string_view ScaleText = "25";  // scale, metres per pixel, as typed
  bool RealTape = false;              // real-tape mode
  bool CountUp = true;                // kilometres count up
  // On paper: the kilometre labels that would run into each other are
  // thinned, only every 2nd, 5th, 10th, ... line labelled.
  bool ThinKmLabels = false;
};

// The scale a redraw reads from the settings: ScaleText read leniently as a
// whole number. Throws Error for a text that is none.
int32_t ReadScale(const ViewSettings& settings);

// Paints the whole chart of the run at Offset onto the canvas, whose Width
// and Height are the image's, with the view's kilometre grid, at the scale
// read from the settings first, and returns that scale: the view's own
// Scale is what the holder of the view stored from an earlier redraw.
// Throws Error at the failing step, leaving what was painted.
int32_t ReDraw(const Run& run, const View& view, Canvas& canvas, const ViewSettings& settings, int32_t Offset);

}  // namespace lenta
