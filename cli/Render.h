#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/Bitmap.h"
#include "data/Loader.h"
#include "export/VectorFile.h"

namespace lenta::cli {

inline constexpr int32_t kImageWidth = 985;   // the window's chart, pixels
inline constexpr int32_t kImageHeight = 601;
inline constexpr int32_t kWholeMargin = 10;   // pixels left free on each side by --whole
inline constexpr int32_t kMaxWholeWidth = 200'000;
inline constexpr int64_t kMaxPixels = int64_t{kMaxWholeWidth} * 1024;

// The view settings of the window that a render reproduces.
struct RenderSettings {
  int32_t Scale = 25;
  std::string StartKm = "0";
  bool CountDown = false;
  bool RealTape = false;
  int32_t Offset = 0;
  int32_t GridShiftPresses = 0;  // presses of '>' (negative: of '<')
  int32_t Width = kImageWidth;
  int32_t Height = kImageHeight;
};

// Where --whole puts the run: the image width and the offset that hold
// every sample's position with a margin on each side, at settings.Scale.
struct WholeView {
  int64_t Width = 0;
  int32_t Offset = 0;
};
// Throws Error when the scale is 0 (the division error).
WholeView WholeViewOf(const std::vector<TSample>& samples, int32_t scale);
// The scale of the same sign with the smallest magnitude at which the whole
// run fits kMaxWholeWidth, or 0 when none does.
int32_t SmallestFittingScale(const std::vector<TSample>& samples, int32_t scale);

// The state the window holds for the run with these settings: the run
// installed, Scale set, KmInit, then the grid shift presses. Throws Error.
RunState ViewState(LoadedRun run, const RenderSettings& settings);
// Draws the chart of that state as the window does, ReDraw at the offset,
// into a bitmap of the settings' size. Throws Error from the chart.
Bitmap DrawView(RunState& state, const RenderSettings& settings);
// Both in turn.
Bitmap RenderRun(LoadedRun run, const RenderSettings& settings);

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
};
// Reads and checks the options of a render; throws UsageError.
RenderRequest ParseRenderOptions(const std::vector<std::string_view>& args);

// `lenta-cli render ...`; returns the exit status.
int RenderCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
