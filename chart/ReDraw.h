#pragma once
#include <cstdint>
#include <string_view>

#include "chart/Canvas.h"
#include "chart/View.h"
#include "data/Run.h"

namespace lenta {

// The view settings the chart reads at the moment of drawing: the window's
// scale edit as read, "Реальная лента" and the counting direction, or the
// CLI's options.
struct ViewSettings {
  int32_t Scale = kStartScale;  // metres per pixel
  bool RealTape = false;        // real-tape mode
  bool CountUp = true;          // kilometres count up
  // On paper: the kilometre labels that would run into each other are
  // thinned, only every 2nd, 5th, 10th, ... line labelled.
  bool ThinKmLabels = false;
};

// The scale of the scale edit's text, read leniently as a whole number: the
// longest leading part that is one, 0 when there is none.
int32_t ReadScale(std::string_view text);

// Paints the whole chart of the run at Offset onto the canvas, whose Width
// and Height are the image's, with the view's kilometre grid, at the
// settings' scale: the view's own Scale is what the holder of the view
// stored from an earlier redraw. A scale of 0 fails at the first step that
// divides by it: the real-tape shifts, before anything is painted, or else
// the kilometre grid, after the background.
// Throws Error at the failing step, leaving what was painted.
void ReDraw(const Run& run, const View& view, Canvas& canvas, const ViewSettings& settings, int32_t Offset);

}  // namespace lenta
