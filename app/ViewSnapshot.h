#pragma once
// What saving the view and printing read of the window, copied as the
// command starts: the shared run, the view, the settings of the last
// complete redraw, the markers, the recording's path and the controls that
// a print reads.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "chart/View.h"
#include "data/Arith.h"
#include "data/Run.h"

namespace lenta {

// The settings and offset of a redraw that completed.
struct DrawnView {
  int32_t Scale = 0;  // the scale edit as read
  bool RealTape = false;
  bool CountUp = true;
  int32_t Offset = 0;
};

struct ViewSnapshot {
  std::shared_ptr<const Run> CurrentRun = std::make_shared<const Run>();
  // The window's view: its scale, offset and kilometre table.
  View CurrentView;
  // None before the first redraw that completed.
  std::optional<DrawnView> Drawn;
  // The direction in which the labels of the kilometre table were counted.
  bool LabelsCountUp = true;
  std::optional<Extended> MarkerA;
  std::optional<Extended> MarkerB;
  // The chart's size in pixels.
  int32_t Width = 0;
  int32_t Height = 0;
  // The open recording; empty before one is opened.
  QString RecordingPath;
  // The controls as Refresh would read them: the start kilometre's text,
  // the counting direction and "Реальная лента".
  std::string StartKmText;
  bool CountUp = true;
  bool RealTape = false;
};

}  // namespace lenta
