#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Reading.h"
#include "chart/RenderSettings.h"
#include "chart/WholeView.h"
#include "cli/Compare.h"
#include "export/VectorFile.h"

namespace lenta::cli {

// The largest picture a render may draw.
inline constexpr int64_t kMaxPixels = int64_t{kMaxWholeWidth} * 1024;

// What `lenta-cli render` is asked to do.
struct RenderRequest {
  bool Help = false;
  std::string Recording;
  std::string Output;
  RenderSettings Settings;
  bool Whole = false;
  // By --format, else by the output's extension; PNG when neither names one.
  PictureFormat Format = PictureFormat::Png;
  int Jobs = 1;  // threads of the load
  // How the run is read: its start kilometre, direction and calibration,
  // given to Settings once the calibration is resolved.
  lenta::Reading Reading;
  // The run whose speed trace --compare lays over the chart.
  std::optional<OtherRun> Compare;
};
// Reads and checks the options of a render; throws UsageError.
RenderRequest ParseRenderOptions(const std::vector<std::string_view>& args);

// Fits the width and offset of `settings` to the whole run, as --whole
// does. A run too wide for any picture throws Error naming the smallest
// scale that fits, with the scale's option spelt as `scaleOption`.
void FitWholeRun(const std::vector<TSample>& samples, RenderSettings& settings, std::string_view scaleOption);

// `lenta-cli render ...`; returns the exit status.
int RenderCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
