#include "cli/Render.h"

#include <cmath>
#include <new>
#include <optional>

#include "chart/RasterCanvas.h"
#include "chart/ReDraw.h"
#include "cli/ErrorReport.h"
#include "cli/LoadRecording.h"
#include "cli/Options.h"
#include "data/Arith.h"
#include "data/Error.h"
#include "export/OutputFile.h"
#include "export/PngFile.h"
#include "scale/KmInit.h"

namespace lenta::cli {
namespace {

// Widths beyond this are "too wide" without rounding, which keeps Round
// within its range for any single-precision distance.
constexpr Extended kHugePixels = 1e15L;

struct DistanceRange {
  float Low = 0;   // the origin record's 0 takes part
  float High = 0;
};

DistanceRange RangeOf(const std::vector<TSample>& samples) {
  DistanceRange range;
  for (const TSample& s : samples) {
    if (s.Distance < range.Low) range.Low = s.Distance;
    if (s.Distance > range.High) range.High = s.Distance;
  }
  return range;
}

// The whole view of a distance range; Width is kHugePixels-ish when it is
// far too wide to draw.
WholeView ViewOf(const DistanceRange& range, int32_t scale) {
  Extended a = Divide(range.Low, scale), b = Divide(range.High, scale);
  if (std::fabs(a) > kHugePixels || std::fabs(b) > kHugePixels) return {int64_t{1} << 52, 0};
  int64_t left = Round(a), right = Round(b);
  if (left > right) std::swap(left, right);
  // Columns left .. right hold the run; the margin lies outside them.
  return {right - left + 1 + 2 * kWholeMargin, static_cast<int32_t>(kWholeMargin - left)};
}

}  // namespace

WholeView WholeViewOf(const std::vector<TSample>& samples, int32_t scale) { return ViewOf(RangeOf(samples), scale); }

int32_t SmallestFittingScale(const std::vector<TSample>& samples, int32_t scale) {
  const DistanceRange range = RangeOf(samples);
  // The width shrinks as the magnitude of the scale grows.
  auto fits = [&](int64_t magnitude) { return ViewOf(range, static_cast<int32_t>(magnitude)).Width <= kMaxWholeWidth; };
  int64_t lo = 1, hi = INT32_MAX;
  if (!fits(hi)) return 0;
  while (lo < hi) {
    int64_t mid = lo + (hi - lo) / 2;
    if (fits(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return static_cast<int32_t>(scale < 0 ? -lo : lo);
}

RunState ViewState(LoadedRun run, const RenderSettings& settings) {
  RunState state;
  InstallRun(state, std::move(run));
  state.Scale = settings.Scale;
  KmInit(state, settings.StartKm, !settings.CountDown);
  const int step = settings.GridShiftPresses < 0 ? -1 : 1;
  for (int64_t n = 0; n != settings.GridShiftPresses; n += step) {
    float next = ToSingle(static_cast<Extended>(state.GridShift) + step);
    // Once a press no longer changes the single value, no later one does.
    if (next == state.GridShift) break;
    state.GridShift = next;
  }
  return state;
}

Bitmap DrawView(RunState& state, const RenderSettings& settings) {
  Bitmap bitmap(settings.Width, settings.Height);
  RasterCanvas canvas(bitmap);
  const std::string scaleText = std::to_string(settings.Scale);
  ReDraw(state, canvas, ViewSettings{scaleText, settings.RealTape, !settings.CountDown}, settings.Offset);
  return bitmap;
}

Bitmap RenderRun(LoadedRun run, const RenderSettings& settings) {
  RunState state = ViewState(std::move(run), settings);
  return DrawView(state, settings);
}

RenderRequest ParseRenderOptions(const std::vector<std::string_view>& args) {
  Options options = ParseOptions(args, {{"--output", "-o", true},
                                        {"--scale", "", true},
                                        {"--start-km", "", true},
                                        {"--down", "", false},
                                        {"--real-tape", "", false},
                                        {"--offset", "", true},
                                        {"--grid-shift", "", true},
                                        {"--size", "", true},
                                        {"--whole", "", false},
                                        {"--format", "", true},
                                        {"--jobs", "-j", true}});
  RenderRequest request;
  if (options.Help) {
    request.Help = true;
    return request;
  }
  if (options.Positionals.size() != 1) throw UsageError("render needs exactly one recording");
  const std::string* output = options.Value("--output");
  if (!output || output->empty()) throw UsageError("render needs -o OUT.png");
  request.Recording = options.Positionals[0];
  request.Output = *output;
  request.Jobs = JobsOption(options);
  if (const std::string* format = options.Value("--format")) {
    const std::optional<PictureFormat> named = PictureFormatOfName(*format);
    if (!named) throw UsageError("--format needs png, pdf or svg, not '" + *format + "'");
    request.Format = *named;
  } else {
    request.Format = PictureFormatOfPath(request.Output).value_or(PictureFormat::Png);
  }

  RenderSettings& settings = request.Settings;
  settings.Scale = IntOption(options, "--scale", settings.Scale);
  settings.Offset = IntOption(options, "--offset", settings.Offset);
  settings.GridShiftPresses = IntOption(options, "--grid-shift", 0);
  settings.StartKm = StartKmOption(options);
  if (const std::string* size = options.Value("--size")) {
    if (!ReadSize(*size, settings.Width, settings.Height)) {
      throw UsageError("--size needs WIDTHxHEIGHT, not '" + *size + "'");
    }
  }
  settings.CountDown = options.Has("--down");
  settings.RealTape = options.Has("--real-tape");
  request.Whole = options.Has("--whole");
  if (request.Whole && options.Has("--offset")) throw UsageError("--whole sets the offset itself");
  if (request.Whole && int64_t{kMaxWholeWidth} * settings.Height > kMaxPixels) {
    throw UsageError("--whole draws at most " + std::to_string(kMaxPixels / kMaxWholeWidth) + " pixels high");
  }
  if (!request.Whole && (settings.Width > kMaxWholeWidth || int64_t{settings.Width} * settings.Height > kMaxPixels)) {
    throw UsageError("--size is larger than the " + std::to_string(kMaxPixels) + " pixels a render may have");
  }
  // What the picture format allows is known before anything is drawn.
  if (request.Format != PictureFormat::Png) return request;
  if (const auto problem = PngSizeProblem(request.Whole ? 1 : settings.Width, settings.Height)) {
    throw UsageError("--size " + std::to_string(settings.Width) + "x" + std::to_string(settings.Height) +
                     " cannot be written: " + *problem);
  }
  return request;
}

namespace {

// Fits the width and offset of `settings` to the whole run; a run too wide
// for any picture is reported and gives false.
bool FitWhole(const std::string& path, const std::vector<TSample>& samples, RenderSettings& settings) {
  const WholeView view = WholeViewOf(samples, settings.Scale);
  if (view.Width > kMaxWholeWidth) {
    const int32_t fitting = SmallestFittingScale(samples, settings.Scale);
    std::string message = "The whole run is more than " + std::to_string(kMaxWholeWidth) +
                          " pixels wide at scale " + std::to_string(settings.Scale);
    message += fitting != 0 ? "; --scale " + std::to_string(fitting) + " is the smallest that fits."
                            : "; no scale fits.";
    ReportError(path, message);
    return false;
  }
  settings.Width = static_cast<int32_t>(view.Width);
  settings.Offset = view.Offset;
  return true;
}

// The view as PDF or SVG. The document is written as it is drawn, so the
// chart's errors are those of the recording and the rest the output's.
int WriteVectorView(RenderRequest& request, LoadedRun run, OutputFile& file) {
  const std::string& path = request.Recording;
  RenderSettings& settings = request.Settings;
  std::optional<RunState> state;
  try {
    state.emplace(ViewState(std::move(run), settings));
    if (request.Whole && !FitWhole(path, state->Samples, settings)) return 1;
  } catch (const Error& e) {
    return ReportError(path, e);
  } catch (const std::bad_alloc&) {
    return ReportError(path, "Out of memory");
  }
  bool drawing = false;
  try {
    const std::string scaleText = std::to_string(settings.Scale);
    WriteChart(request.Format, settings.Width, settings.Height,
               [&](Canvas& canvas) {
                 drawing = true;
                 ReDraw(*state, canvas, ViewSettings{scaleText, settings.RealTape, !settings.CountDown},
                        settings.Offset);
                 drawing = false;
               },
               file);
  } catch (const Error& e) {
    return ReportError(drawing ? path : OutputName(request.Output), e);
  } catch (const std::bad_alloc&) {
    return ReportError(path, "Out of memory");
  }
  return 0;
}

}  // namespace

int RenderCommand(const std::vector<std::string_view>& args) {
  RenderRequest request = ParseRenderOptions(args);
  if (request.Help) return PrintUsage();
  const std::string& path = request.Recording;
  const std::string shown = OutputName(request.Output);

  // The output is checked before the recording is read, so that a refused
  // one costs no load.
  std::optional<OutputFile> file;
  try {
    file.emplace(request.Output, path);
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  std::optional<LoadedRun> run = LoadOrReport(path, request.Jobs);
  if (!run) return 1;
  if (request.Format != PictureFormat::Png) return WriteVectorView(request, std::move(*run), *file);
  Bitmap bitmap;
  try {
    // The view is set up as the window sets it, so that its errors come in
    // the window's order, before the whole run is measured.
    RunState state = ViewState(std::move(*run), request.Settings);
    if (request.Whole && !FitWhole(path, state.Samples, request.Settings)) return 1;
    bitmap = DrawView(state, request.Settings);
  } catch (const Error& e) {
    return ReportError(path, e);
  } catch (const std::bad_alloc&) {
    return ReportError(path, "Out of memory");
  }
  try {
    EncodePng(bitmap, [&file](std::string_view bytes) { file->Write(bytes); });
    file->Commit();
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  return 0;
}

}  // namespace lenta::cli
