#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Measure.h"

namespace lenta::cli {

// The measurement as `lenta-cli measure` prints it, one value a line.
std::string MeasurementReport(const MeasurementText& text);

// `lenta-cli measure RECORDING --from KM --to KM [--start-km X] [--down]
// [--scale N]`: what lies between two kilometres as the grid labels them in
// the window's start-up view (or at scale N). Returns the exit status.
int MeasureCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
