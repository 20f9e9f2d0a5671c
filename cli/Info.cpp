#include "cli/Info.h"

#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <optional>

#include "analysis/Measure.h"
#include "analysis/RunStatistics.h"
#include "cli/ErrorReport.h"
#include "cli/LoadRecording.h"
#include "cli/Options.h"
#include "cli/Thresholds.h"
#include "export/OutputFile.h"
#include "data/Error.h"
#include "data/FixedText.h"
#include "data/TimeText.h"

namespace lenta::cli {
namespace {

std::string Kilometres(double metres) { return FixedText(metres / 1000.0, 3) + " km"; }

std::string StatisticsText(const Run& run, const EventThresholds& thresholds) {
  EventSettings settings;
  settings.Thresholds = thresholds;
  const RunStatistics stats = StatisticsOf(run.Samples, FindEvents(run.Samples, settings));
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

std::string RunSummary(std::string_view path, const Run& run, const EventThresholds& thresholds) {
  const size_t count = run.Samples.size() - 1;
  // The name reaches a terminal, so its control bytes are shown escaped.
  std::string text = "recording:        " + VisibleText(path) + "\n";
  text += "samples:          " + std::to_string(count) + "\n";
  if (count == 0) {
    text += "(no line after the first starts a new second)\n";
    return text;
  }
  // The highest size of the speed: running backwards is running too.
  float highest = std::fabs(run.Samples[1].Speed);
  std::bitset<65536> codes;
  for (size_t i = 1; i <= count; ++i) {
    highest = std::max(highest, std::fabs(run.Samples[i].Speed));
    codes.set(run.Samples[i].IndicationCode);
  }
  text += "first time:       " + TimeText(run.Samples[1]) + "\n";
  text += "last time:        " + TimeText(run.Samples[count]) + "\n";
  text += "length:           " + Kilometres(run.Samples[count].Distance) + "\n";
  text += "highest speed:    " + UnsignedZeroFixedText(highest, 1) + " km/h\n";
  text += "indication codes:";
  for (size_t code = 0; code < codes.size(); ++code) {
    if (codes.test(code)) {
      text += ' ';
      text += std::to_string(code);
    }
  }
  text += "\n";
  text += StatisticsText(run, thresholds);
  return text;
}

int InfoCommand(const std::vector<std::string_view>& args) {
  Options options =
      ParseOptions(args, {{"--stop-speed", "", true}, {"--stop-min", "", true}, {"--jobs", "-j", true}});
  if (options.Help) return PrintUsage("info");
  if (options.Positionals.size() != 1) throw UsageError("info needs exactly one recording");
  EventThresholds thresholds;
  ReadThresholds(options, thresholds);
  const std::string& path = options.Positionals[0];
  const std::optional<Run> run = LoadOrReport(path, JobsOption(options));
  if (!run) return 1;
  try {
    WriteAll(STDOUT_FILENO, RunSummary(path, *run, thresholds));
  } catch (const Error& e) {
    return ReportError(OutputName(kStandardOutputPath), e);
  }
  return 0;
}

}  // namespace lenta::cli
