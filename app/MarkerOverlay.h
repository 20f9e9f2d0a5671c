#pragma once
// The two markers of the window, painted over a finished chart the way the
// crosshair is: a line one pixel wide over the whole height in a colour the
// chart never uses, with the marker's letter at the top.
#include <cstdint>

#include "chart/Canvas.h"
#include "chart/Colors.h"

namespace lenta {

inline constexpr RgbColor kMarkerAColor = Rgb(0, 0, 255);    // blue
inline constexpr RgbColor kMarkerBColor = Rgb(255, 0, 255);  // magenta

enum class Marker { A, B };

// Paints marker A or B in column x; a column outside the canvas leaves no
// mark. Leaves the pen and the brush in the marker's colour, as the
// crosshair leaves its pen: every redraw sets its own tools first.
void PaintMarker(Canvas& canvas, int32_t x, Marker marker);

}  // namespace lenta
