/*
 * Carries out the render command: draws the chart of one recording as a PNG, PDF or SVG picture.
 * Parsing settles the format and the size limits, so a request that breaks them fails before a
 * file is opened. RenderCommand then completes the request's settings step by step: the resolved
 * calibration goes in first, and --whole fits them to the run just before drawing. A PNG is drawn
 * into a bitmap and encoded afterwards, while WriteVectorView draws a PDF or SVG straight into its
 * document.
 */
#include "cli/Render.h"

#include <memory>
#include <new>
#include <optional>

#include "chart/ComparisonTrace.h"
#include "chart/RasterCanvas.h"
#include "chart/ReDraw.h"
#include "cli/CalibrationOption.h"
#include "cli/ReadingOptions.h"
#include "cli/ErrorReport.h"
#include "cli/LoadRecording.h"
#include "cli/Options.h"
#include "cli/OutputFormat.h"
#include "data/Arith.h"
#include "data/Error.h"
#include "data/Loader.h"
#include "export/OutputFile.h"
#include "export/PngFile.h"

namespace lenta::cli {

RenderRequest ParseRenderOptions(const std::vector<std::string_view>& args) {
  Options options = ParseCommandOptions("render", args);
  RenderRequest request;
  // Help returns first, so that it needs neither a recording nor an output.
  if (options.Help) {
    request.Help = true;
    return request;
  }
  if (options.Positionals.size() != 1) throw UsageError("render needs exactly one recording");
  const std::string& output = OutputOption("render", options);
  request.Recording = options.Positionals[0];
  request.Output = output;
  request.Jobs = JobsOption(options);
  TakeOptions(request.Reading, options);
  // --format wins over the output's name, which is then not looked at. Without it "chart.svg"
  // gives SVG, and a name without an extension or "-" gives PNG.
  if (const std::string* format = options.Value("--format")) {
    const std::optional<PictureFormat> named = PictureFormatOfName(*format);
    if (!named) throw UsageError("--format needs png, pdf or svg, not '" + *format + "'");
    request.Format = *named;
  } else {
    const std::optional<std::string> named = FormatOfOutputName("render", request.Output, {"png", "pdf", "svg"});
    request.Format = named ? PictureFormatOfName(*named).value_or(PictureFormat::Png) : PictureFormat::Png;
  }

  RenderSettings& settings = request.Settings;
  // The defaults are those the settings already hold, so they are kept in RenderSettings alone.
  settings.Scale = IntOption(options, "--scale", settings.Scale);
  settings.Offset = IntOption(options, "--offset", settings.Offset);
  settings.GridShiftPresses = IntOption(options, "--grid-shift", 0);
  // Only the start and the direction are known here; RenderCommand adds the calibration once the
  // run is loaded.
  settings.StartKm = request.Reading.StartKm;
  if (const std::string* size = options.Value("--size")) {
    // The result is not tested because ParseCommandOptions has already checked the text.
    ReadSize(*size, settings.Width, settings.Height);
  }
  settings.CountDown = !request.Reading.CountUp;
  settings.RealTape = options.Has("--real-tape");
  request.Compare = CompareOption(options);
  request.Whole = options.Has("--whole");
  if (request.Whole && options.Has("--offset")) throw UsageError("--whole sets the offset itself");
  // The width of a whole run is unknown until it is loaded, so the height is checked against the
  // widest picture allowed. The product is taken in 64 bits: 100000 x 100000 is 10000000000,
  // beyond the 32-bit limit of 2147483647.
  if (request.Whole && int64_t{kMaxWholeWidth} * settings.Height > kMaxPixels) {
    // The division rounds down, which gives exactly the greatest height that passes the test
    // above.
    throw UsageError("--whole draws at most " + std::to_string(kMaxPixels / kMaxWholeWidth) + " pixels high");
  }
  if (!request.Whole && (settings.Width > kMaxWholeWidth || int64_t{settings.Width} * settings.Height > kMaxPixels)) {
    throw UsageError("--size is larger than the " + std::to_string(kMaxPixels) + " pixels a render may have");
  }
  // What the picture format allows is known before anything is drawn.
  if (request.Format != PictureFormat::Png) return request;
  // With --whole the width is still open, so 1 takes its place and the height is what gets
  // checked.
  if (const auto problem = PngSizeProblem(request.Whole ? 1 : settings.Width, settings.Height)) {
    throw UsageError("--size " + std::to_string(settings.Width) + "x" + std::to_string(settings.Height) +
                     " cannot be written: " + *problem);
  }
  return request;
}

namespace {

// How the command line spells the scale in the message of a run too wide.
constexpr std::string_view kScaleOption = "--scale";

// The view as PDF or SVG. The document is written as it is drawn, so the
// chart's errors are those of the recording and the rest the output's.
int WriteVectorView(RenderRequest& request, std::shared_ptr<const Run> run, const Run* aligned, OutputFile& file) {
  const std::string& path = request.Recording;
  RenderSettings& settings = request.Settings;
  std::optional<View> view;
  try {
    // The view is made before the run is fitted, the same order as for a PNG, so both formats meet
    // the chart's errors in the same order.
    view.emplace(ViewState(settings));
    if (request.Whole) FitWholeRun(run->Samples, settings, kScaleOption);
  } catch (const Error& e) {
    return ReportError(path, e);
  } catch (const std::bad_alloc&) {
    return ReportError(path, "Out of memory");
  }
  // True only while the callback draws. If drawing throws, it stays true and the error is reported
  // under the recording's name; an error before or after the callback is reported under the
  // output's.
  bool drawing = false;
  try {
    WriteChart(request.Format, settings.Width, settings.Height,
               [&](Canvas& canvas) {
                 drawing = true;
                 // Scale and offset are read here, after FitWholeRun, so a whole run is drawn with
                 // its fitted values.
                 ReDraw(*run, *view, canvas, ViewSettings{settings.Scale, settings.RealTape, !settings.CountDown},
                        settings.Offset);
                 // Drawn after the chart with the same scale and offset, so that the trace lies
                 // over it in the right place.
                 if (aligned) DrawComparisonTrace(*aligned, canvas, settings.Scale, settings.Offset);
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

// The request is not const, because the calibration and the fit of --whole are written into it. A
// UsageError from parsing passes through to the caller.
int RenderCommand(const std::vector<std::string_view>& args) {
  RenderRequest request = ParseRenderOptions(args);
  if (request.Help) return PrintUsage("render");
  const std::string& path = request.Recording;
  const std::string shown = OutputName(request.Output);

  // The output is checked before the recording is read, so that a refused
  // one costs no load.
  std::optional<OutputFile> file;
  try {
    RefuseToReplace(request.Output, ChartInputs(request.Reading.CalibrationFile, request.Compare));
    file.emplace(request.Output, path);
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  // Read before the recording, so that an unreadable calibration file costs no load either.
  if (!ReadCalibrationOrReport(request.Reading)) return 1;
  std::optional<Run> loaded = LoadOrReport(path, request.Jobs);
  if (!loaded) return 1;
  std::shared_ptr<const Run> run;
  try {
    run = InstallRun(std::move(*loaded));
  } catch (const Error& e) {
    return ReportError(path, e);
  } catch (const std::bad_alloc&) {
    return ReportError(path, "Out of memory");
  }
  if (!ResolveCalibrationOrReport(request.Reading, *run)) return 1;
  // Has to be set before LoadAlignedToView and ViewState, which both take these settings.
  request.Settings.TrueKm = request.Reading.TrueKm;
  std::optional<Run> aligned;
  if (request.Compare) {
    aligned = LoadAlignedToView(*request.Compare, request.Settings, path, request.Jobs);
    if (!aligned) return 1;
  }
  if (request.Format != PictureFormat::Png) {
    // The compared run stays owned here; the pointer is null when there is none.
    return WriteVectorView(request, run, aligned ? &*aligned : nullptr, *file);
  }
  Bitmap bitmap;
  try {
    // The view is set up as the window sets it, so that its errors come in
    // the window's order, before the whole run is measured.
    const View view = ViewState(request.Settings);
    if (request.Whole) FitWholeRun(run->Samples, request.Settings, kScaleOption);
    bitmap = DrawView(*run, view, request.Settings);
    if (aligned) {
      // This canvas draws on the finished bitmap, adding the trace to the chart already there.
      RasterCanvas canvas(bitmap);
      DrawComparisonTrace(*aligned, canvas, request.Settings.Scale, request.Settings.Offset);
    }
  } catch (const Error& e) {
    return ReportError(path, e);
  } catch (const std::bad_alloc&) {
    return ReportError(path, "Out of memory");
  }
  try {
    // The picture is complete in memory by now, so an error from here on is reported under the
    // output's name. The encoder passes its bytes on to the file through the callback.
    EncodePng(bitmap, [&file](std::string_view bytes) { file->Write(bytes); });
    // Comes after the last byte is written; if encoding throws, it is skipped and the output is
    // not put in place.
    file->Commit();
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  return 0;
}

}  // namespace lenta::cli
