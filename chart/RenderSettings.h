#pragma once
// The chart drawn as the window draws it, from settings given in full: the
// view the window would hold for them, and its picture.
#include <cstdint>
#include <memory>
#include <string>

#include "chart/Bitmap.h"
#include "chart/View.h"
#include "data/Run.h"
#include "scale/KmInit.h"

namespace lenta {

// The view settings of the window that a render reproduces.
struct RenderSettings {
  int32_t Scale = kStartScale;
  std::string StartKm = std::string(kDefaultStartKm);
  bool CountDown = false;
  bool RealTape = false;
  int32_t Offset = 0;
  int32_t GridShiftPresses = 0;  // presses of '>' (negative: of '<')
  int32_t Width = kChartWidth;
  int32_t Height = kChartHeight;
  // The true kilometre, when the run is calibrated.
  std::shared_ptr<const Calibration> TrueKm;
};

// The view the window holds for these settings: Scale and the calibration
// set, KmInit, then the grid shift presses; the offset is the settings' own.
// Throws Error.
View ViewState(const RenderSettings& settings);
// Draws the chart of the run in that view as the window does, ReDraw at the
// offset, into a bitmap of the settings' size. Throws Error from the chart.
Bitmap DrawView(const Run& run, const View& view, const RenderSettings& settings);

}  // namespace lenta
