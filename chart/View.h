#pragma once
// How a run is shown: the scale, the kilometre grid and the scroll offset.
// Each holder of a run keeps a view of its own (the window, a saved view, a
// printed page, the CLI) and copies only the view, never the run.
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "grid/Calibration.h"
#include "grid/KmGrid.h"
#include "scale/KmInit.h"
#include "scale/KmTable.h"

namespace lenta {

// The chart as the window shows it, and as the CLI and the print draw it.
inline constexpr int32_t kChartWidth = 985;
inline constexpr int32_t kChartHeight = 601;


// GridShift and KmPosts (KmTable) as KmInit leaves them and the grid shift
// presses change them.
struct View : KmTable {
  int32_t Scale = 0;  // metres per pixel, as the last redraw read it
  int32_t ScrollOffset = 0;
  // The true kilometre of the run, when it is calibrated: the grid, the
  // readout, the go-to, the measurements and the print follow it then.
  std::shared_ptr<const Calibration> TrueKm;
  // The table's GridShift, kept aside while a calibration moves the grid.
  float TableGridShift = 0;
};

// Sets or clears the view's calibration. The first one puts the table's
// GridShift aside and starts the calibrated grid's at 0; clearing it brings
// the table's back, as the last KmInit and the presses before left it.
inline void SetTrueKm(View& view, std::shared_ptr<const Calibration> trueKm) {
  if (trueKm && !view.TrueKm) {
    view.TableGridShift = view.GridShift;
    view.GridShift = 0;
  } else if (!trueKm && view.TrueKm) {
    view.GridShift = view.TableGridShift;
  }
  view.TrueKm = std::move(trueKm);
}

// KmInit of the view's table. With a calibration the table and its phase
// from the start kilometre do not apply (nor their limits: the scale may
// pass 1999 metres per pixel and the kilometres 5,000): the lines stand on
// the true kilometres, and GridShift starts at 0 for the presses of '<' and
// '>'.
inline void KmInitView(View& view, int32_t scale, std::string_view startText, bool countUp) {
  if (view.TrueKm) {
    view.GridShift = 0;
    return;
  }
  KmInit(view, scale, startText, countUp);
}

// How the view's grid stands at `offset`, its shift and labels counted as
// `countUp` says.
inline KmGridView GridViewOf(const View& view, int32_t offset, bool countUp) {
  return {offset, countUp, countUp, view.TrueKm.get()};
}

}  // namespace lenta
