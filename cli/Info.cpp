#include "cli/Info.h"

#include <unistd.h>

#include <bitset>
#include <charconv>
#include <cstdio>
#include <optional>

#include "cli/ErrorReport.h"
#include "cli/LoadRecording.h"
#include "cli/Options.h"
#include "export/OutputFile.h"
#include "data/Error.h"
#include "data/TimeText.h"

namespace lenta::cli {
namespace {

std::string Shortest(float value) {
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

}  // namespace

std::string RunSummary(std::string_view path, const LoadedRun& run) {
  const size_t count = run.Samples.size() - 1;
  // The name reaches a terminal, so its control bytes are shown escaped.
  std::string text = "recording:        " + VisibleText(path) + "\n";
  text += "samples:          " + std::to_string(count) + "\n";
  if (count == 0) {
    text += "(no line after the first starts a new second)\n";
    return text;
  }
  float highest = run.Samples[1].Speed;
  std::bitset<65536> codes;
  for (size_t i = 1; i <= count; ++i) {
    if (run.Samples[i].Speed > highest) highest = run.Samples[i].Speed;
    codes.set(run.Samples[i].IndicationCode);
  }
  char length[64];
  std::snprintf(length, sizeof length, "%.3f", static_cast<double>(run.Samples[count].Distance) / 1000.0);
  text += "first time:       " + TimeText(run.Samples[1]) + "\n";
  text += "last time:        " + TimeText(run.Samples[count]) + "\n";
  text += "length:           " + std::string(length) + " km\n";
  text += "highest speed:    " + Shortest(highest) + " km/h\n";
  text += "indication codes:";
  for (size_t code = 0; code < codes.size(); ++code) {
    if (codes.test(code)) {
      text += ' ';
      text += std::to_string(code);
    }
  }
  text += "\n";
  return text;
}

int InfoCommand(const std::vector<std::string_view>& args) {
  Options options = ParseOptions(args, {});
  if (options.Help) return PrintUsage();
  if (options.Positionals.size() != 1) throw UsageError("info needs exactly one recording");
  const std::string& path = options.Positionals[0];
  const std::optional<LoadedRun> run = LoadOrReport(path);
  if (!run) return 1;
  try {
    WriteAll(STDOUT_FILENO, RunSummary(path, *run));
  } catch (const Error& e) {
    return ReportError(OutputName(kStandardOutputPath), e);
  }
  return 0;
}

}  // namespace lenta::cli
