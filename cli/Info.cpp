#include "cli/Info.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/Measure.h"
#include "analysis/RunFigures.h"
#include "cli/ErrorReport.h"
#include "cli/LoadRecording.h"
#include "cli/Options.h"
#include "cli/ReadingOptions.h"
#include "export/OutputFile.h"
#include "data/Error.h"
#include "data/FixedText.h"
#include "data/TimeText.h"

namespace lenta::cli {
namespace {

std::string Kilometres(double metres) { return FixedText(metres / 1000.0, 3) + " km"; }

std::string StatisticsText(const RunStatistics& stats) {
  std::string text;
  text += "running time:     " + DurationText(stats.RunningSeconds) + "\n";
  text += "stopped time:     " + DurationText(stats.StoppedSeconds) + "\n";
  text += "stops:            " + std::to_string(stats.Stops) + "\n";
  if (stats.AverageMovingSpeed) {
    text += "average speed:    " + FixedText(*stats.AverageMovingSpeed, 1) + " km/h while moving\n";
  } else {
    text += "average speed:    - (never moving)\n";
  }
  for (int c = 0; c < kColourCount; ++c) {
    const auto colour = static_cast<IndicationColour>(c);
    const double metres = stats.MetresByColour[c];
    // Before the first code that sets a colour there is none; that stretch
    // is shown only where the run has one.
    if (colour == IndicationColour::None && metres == 0) continue;
    const std::string name(colour == IndicationColour::None ? "no colour" : ColourName(colour));
    std::string caption = "under " + name + ":";
    caption.resize(std::max<size_t>(caption.size() + 1, 18), ' ');
    text += caption + Kilometres(metres) + "\n";
  }
  return text;
}

}  // namespace

std::string RunSummary(std::string_view path, const Run& run, const EventThresholds& thresholds, int threads) {
  const size_t count = run.Samples.size() - 1;
  // The name reaches a terminal, so its control bytes are shown escaped.
  std::string text = "recording:        " + VisibleText(path) + "\n";
  text += "samples:          " + std::to_string(count) + "\n";
  if (count == 0) {
    text += "(no line after the first starts a new second)\n";
    return text;
  }
  const RunFigures figures = FiguresOf(run, thresholds, threads);
  const RunStatistics& stats = *figures.Statistics;
  text += "first time:       " + figures.FirstTime + "\n";
  text += "last time:        " + figures.LastTime + "\n";
  text += "length:           " + Kilometres(figures.Length) + "\n";
  // The highest size of the speed: running backwards is running too.
  text += "highest speed:    " + UnsignedZeroFixedText(stats.HighestSpeed, 1) + " km/h\n";
  text += "indication codes:";
  for (const uint16_t code : figures.IndicationCodes) {
    text += ' ';
    text += std::to_string(code);
  }
  text += "\n";
  text += StatisticsText(stats);
  return text;
}

int InfoCommand(const std::vector<std::string_view>& args) {
  const Options options = ParseCommandOptions("info", args);
  if (options.Help) return PrintUsage("info");
  if (options.Positionals.size() != 1) throw UsageError("info needs exactly one recording");
  const EventThresholds thresholds = ReadingOfOptions(options).Thresholds;
  const std::string& path = options.Positionals[0];
  const std::optional<Run> run = LoadOrReport(path, JobsOption(options));
  if (!run) return 1;
  try {
    WriteAll(STDOUT_FILENO, RunSummary(path, *run, thresholds, JobsOption(options)));
  } catch (const Error& e) {
    return ReportError(OutputName(kStandardOutputPath), e);
  }
  return 0;
}

}  // namespace lenta::cli
