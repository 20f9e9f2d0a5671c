/*
 * Turns render settings into a view, then paints a run through that view into a new bitmap; both
 * steps need the same settings, because drawing takes scale, direction and offset from them again,
 * not from the view.
 */
#include "chart/RenderSettings.h"

#include "chart/RasterCanvas.h"
#include "chart/ReDraw.h"
#include "data/Arith.h"

namespace lenta {

View ViewState(const RenderSettings& settings) {
  View view;
  view.Scale = settings.Scale;
  view.TrueKm = settings.TrueKm;
  KmInitView(view, view.Scale, settings.StartKm, !settings.CountDown);
  const int step = settings.GridShiftPresses < 0 ? -1 : 1;
  // Counts from 0 towards the signed press count, so -3 runs for n = 0, -1, -2 and 0 presses run
  // nothing.
  for (int64_t n = 0; n != settings.GridShiftPresses; n += step) {
    // Rounded to single after each press, so large shifts can differ from adding the whole count
    // at once.
    float next = ToSingle(static_cast<Extended>(view.GridShift) + step);
    // Once a press no longer changes the single value, no later one does.
    if (next == view.GridShift) break;
    view.GridShift = next;
  }
  return view;
}

Bitmap DrawView(const Run& run, const View& view, const RenderSettings& settings) {
  Bitmap bitmap(settings.Width, settings.Height);
  RasterCanvas canvas(bitmap);
  // ThinKmLabels is left at its default, false.
  ReDraw(run, view, canvas, ViewSettings{settings.Scale, settings.RealTape, !settings.CountDown}, settings.Offset);
  return bitmap;
}

}  // namespace lenta
