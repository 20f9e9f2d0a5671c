/*
 * Prints a text summary of one recording. InfoCommand reads the options and loads the run,
 * RunSummary derives the events, then the statistics from those events, and collects the
 * indication codes in a separate pass. Samples are counted from index 1 throughout, and the text
 * is built completely before it is written to standard output.
 */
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
#include "cli/ReadingOptions.h"
#include "export/OutputFile.h"
#include "data/Error.h"
#include "data/FixedText.h"
#include "data/TimeText.h"
#include "data/WorkerPool.h"

namespace lenta::cli {
namespace {

// Takes metres: 12500 gives "12.500 km".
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
    // The colour's number is also its index in MetresByColour, so the enumerators must run from 0
    // to kColourCount - 1 in that order.
    const auto colour = static_cast<IndicationColour>(c);
    const double metres = stats.MetresByColour[c];
    // Before the first code that sets a colour there is none; that stretch
    // is shown only where the run has one.
    if (colour == IndicationColour::None && metres == 0) continue;
    const std::string name(colour == IndicationColour::None ? "no colour" : ColourName(colour));
    std::string caption = "under " + name + ":";
    // Pads to the 18 columns of the fixed captions above: "under red:" has 10 characters and gets
    // 8 spaces. A caption of 18 or more still gets one space before its value.
    caption.resize(std::max<size_t>(caption.size() + 1, 18), ' ');
    text += caption + Kilometres(metres) + "\n";
  }
  return text;
}

// The indication codes that the samples 1 .. size - 1 carry, found in parts
// on up to `threads` threads.
std::bitset<65536> CodesOf(const std::vector<TSample>& samples, int threads) {
  constexpr size_t kPart = size_t{1} << 20;
  const size_t count = samples.size();
  // Rounds up over the count - 1 samples that matter. With 2^20 + 2 samples there are two parts:
  // the first takes indices 1 to 2^20, the second only index 2^20 + 1.
  const size_t parts = (count - 1 + kPart - 1) / kPart;
  // At least one set is kept, so that codes[0] exists even when there are no parts.
  std::vector<std::bitset<65536>> codes(std::max<size_t>(parts, 1));
  auto collect = [&](size_t k) {
    const size_t to = std::min(count, 1 + (k + 1) * kPart);
    // Each part sets bits in its own bitset, so the threads share nothing they write and need no
    // lock.
    for (size_t i = 1 + k * kPart; i < to; ++i) codes[k].set(samples[i].IndicationCode);
  };
  if (threads > 1 && parts > 1) {
    WorkerPool(std::min(threads, static_cast<int>(parts))).Run(parts, collect);
  } else {
    for (size_t k = 0; k < parts; ++k) collect(k);
  }
  // The union does not depend on which part finished first, so the thread count cannot change the
  // result.
  for (size_t k = 1; k < codes.size(); ++k) codes[0] |= codes[k];
  return codes[0];
}

}  // namespace

std::string RunSummary(std::string_view path, const Run& run, const EventThresholds& thresholds, int threads) {
  // Index 0 is not counted as a sample, but it must be there: on an empty vector the subtraction
  // would wrap around.
  const size_t count = run.Samples.size() - 1;
  // The name reaches a terminal, so its control bytes are shown escaped.
  std::string text = "recording:        " + VisibleText(path) + "\n";
  text += "samples:          " + std::to_string(count) + "\n";
  // Returning here keeps the reads of Samples[1] below within the vector.
  if (count == 0) {
    text += "(no line after the first starts a new second)\n";
    return text;
  }
  EventSettings settings;
  settings.Thresholds = thresholds;
  const RunStatistics stats = StatisticsOf(run.Samples, FindEvents(run.Samples, settings, threads), threads);
  const std::bitset<65536> codes = CodesOf(run.Samples, threads);
  text += "first time:       " + TimeText(run.Samples[1]) + "\n";
  text += "last time:        " + TimeText(run.Samples[count]) + "\n";
  text += "length:           " + Kilometres(run.Samples[count].Distance) + "\n";
  // The highest size of the speed: running backwards is running too.
  text += "highest speed:    " + UnsignedZeroFixedText(stats.HighestSpeed, 1) + " km/h\n";
  text += "indication codes:";
  // Walking the set lists each code once and in ascending order, whatever the order in the run.
  for (size_t code = 0; code < codes.size(); ++code) {
    if (codes.test(code)) {
      text += ' ';
      text += std::to_string(code);
    }
  }
  text += "\n";
  text += StatisticsText(stats);
  return text;
}

int InfoCommand(const std::vector<std::string_view>& args) {
  const Options options = ParseCommandOptions("info", args);
  if (options.Help) return PrintUsage("info");
  if (options.Positionals.size() != 1) throw UsageError("info needs exactly one recording");
  // Read before the load, so that thresholds the options refuse are not found out only after a
  // long wait.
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
