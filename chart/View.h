#pragma once
// How a run is shown: the scale, the kilometre grid and the scroll offset.
// Each holder of a run keeps a view of its own (the window, a saved view, a
// printed page, the CLI) and copies only the view, never the run.
#include <cstdint>

#include "scale/KmTable.h"

namespace lenta {

// The chart as the window shows it, and as the CLI and the print draw it.
inline constexpr int32_t kChartWidth = 985;
inline constexpr int32_t kChartHeight = 601;

inline constexpr int32_t kStartScale = 25;  // metres per pixel at start

// GridShift and KmPosts (KmTable) as KmInit leaves them and the grid shift
// presses change them.
struct View : KmTable {
  int32_t Scale = 0;  // metres per pixel, as the last redraw read it
  int32_t ScrollOffset = 0;
};

}  // namespace lenta
