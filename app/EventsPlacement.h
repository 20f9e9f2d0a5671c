#pragma once
// Where the events window opens: beside the main window, so that it hides
// neither the chart's readout nor the band of controls below the chart,
// where the event just chosen shows its measurement.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace lenta {

// The top left corner of the events window's frame, of size `frame`, for
// the main window's frame `mainFrame` on a screen whose free area is
// `available`: right of the main window where the screen has room for it,
// else left of it, else below it, each kept on the screen along the other
// axis. Where none has room, at the main window's top right corner, over the
// top of the chart, which leaves the band free for a window lower than the
// chart.
QPoint EventsWindowPlace(const QRect& mainFrame, const QSize& frame, const QRect& available);

}  // namespace lenta
