#pragma once
// Where the events window opens: beside the main window, so that it hides
// neither the chart's readout nor the band of controls below the chart,
// where the event just chosen shows its measurement.
#include <QRect>
#include <QSize>

namespace lenta {

// The events window's frame, of size `frame` and no smaller than
// `smallest`, for the main window's frame `mainFrame` on a screen whose
// free area is `available`:
// - right of the main window where the screen has room for the whole
//   frame, else left of it;
// - else on the side with more room, right on a tie, narrowed to that room,
//   where it is at least as wide as `smallest`;
// - else below the main window, lowered to the room there, where it is at
//   least as high as `smallest`;
// - else at the main window's top right corner, over the top of the chart,
//   which leaves the band free for a window lower than the chart.
// Beside the main window it is kept on the screen vertically, below it
// horizontally.
QRect EventsWindowPlace(const QRect& mainFrame, const QSize& frame, const QSize& smallest, const QRect& available);

}  // namespace lenta
