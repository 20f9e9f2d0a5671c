#include "cli/Compare.h"

#include <new>

#include "analysis/Compare.h"
#include "cli/ErrorReport.h"
#include "cli/LoadRecording.h"
#include "cli/OutputFormat.h"
#include "data/Error.h"
#include "data/NumberReading.h"
#include "export/CompareTable.h"
#include "export/OutputFile.h"

namespace lenta::cli {

namespace {

KmCounting CountingOf(const std::string& start, bool countUp, std::string_view option) {
  try {
    return KmCountingOf(start, countUp);
  } catch (const Error& e) {
    throw UsageError(std::string(option) + " " + start + ": " + e.Message());
  }
}

std::string StartOption(const Options& options, const std::string& name, const std::string& fallback) {
  const std::string* start = options.Value(name);
  if (!start) return fallback;
  if (!IsRealNumber(*start)) throw UsageError(name + " needs a number, not '" + *start + "'");
  return *start;
}

}  // namespace

KmCounting KmCountingOption(const Options& options, std::string_view prefix) {
  const std::string startName = std::string(prefix) + "start-km";
  const std::string fallback = prefix == "--" ? "0" : StartKmOption(options);
  return CountingOf(StartOption(options, startName, fallback), !options.Has(std::string(prefix) + "down"),
                    startName);
}

std::optional<OtherRun> CompareOption(const Options& options) {
  const std::string* other = options.Value("--compare");
  if (!other) {
    for (std::string_view name : {"--other-start-km", "--other-down"}) {
      if (options.Has(name)) throw UsageError(std::string(name) + " needs --compare OTHER");
    }
    return std::nullopt;
  }
  if (other->empty()) throw UsageError("--compare needs a recording");
  return OtherRun{*other, KmCountingOption(options, "--other-")};
}

std::optional<Run> LoadAlignedOrReport(const OtherRun& other, const KmCounting& mainKm, int jobs) {
  std::optional<Run> loaded = LoadOrReport(other.Recording, jobs);
  if (!loaded) return std::nullopt;
  try {
    return AlignToMain(*loaded, other.Km, mainKm);
  } catch (const Error& e) {
    ReportError(other.Recording, e);
  } catch (const std::bad_alloc&) {
    ReportError(other.Recording, "Out of memory");
  }
  return std::nullopt;
}

std::optional<Run> LoadAlignedToView(const OtherRun& other, const RenderSettings& view,
                                     const std::string& mainRecording, int jobs) {
  KmCounting mainKm;
  try {
    mainKm = KmCountingOf(view.StartKm, !view.CountDown);
  } catch (const Error& e) {
    ReportError(mainRecording, e);
    return std::nullopt;
  }
  return LoadAlignedOrReport(other, mainKm, jobs);
}

CompareRequest ParseCompareOptions(const std::vector<std::string_view>& args) {
  const Options options = ParseOptions(args, {{"--start-km", "", true},
                                              {"--down", "", false},
                                              {"--other-start-km", "", true},
                                              {"--other-down", "", false},
                                              {"--step", "", true},
                                              {"--format", "", true},
                                              {"--output", "-o", true},
                                              {"--jobs", "-j", true}});
  CompareRequest request;
  if (options.Help) {
    request.Help = true;
    return request;
  }
  if (options.Positionals.size() != 2) throw UsageError("compare needs two recordings, MAIN and OTHER");
  request.Main = options.Positionals[0];
  request.Other = {options.Positionals[1], KmCountingOption(options, "--other-")};
  request.MainKm = KmCountingOption(options);
  if (const std::string* step = options.Value("--step")) {
    const bool number = IsRealNumber(*step);
    request.StepKm = number ? static_cast<double>(LenientReal(*step)) : 0;
    if (!(request.StepKm > 0)) throw UsageError("--step needs a positive number of kilometres, not '" + *step + "'");
  }
  if (const std::string* output = options.Value("--output")) {
    if (output->empty()) throw UsageError("--output needs a file name");
    request.Output = *output;
  }
  if (const std::string* format = options.Value("--format")) {
    if (*format == "csv") {
      request.Format = EventFormat::Csv;
    } else if (*format == "jsonl") {
      request.Format = EventFormat::JsonLines;
    } else {
      throw UsageError("--format is csv or jsonl, not '" + *format + "'");
    }
  } else if (FormatOfOutputName("compare", request.Output, {"csv", "jsonl"}) == "jsonl") {
    request.Format = EventFormat::JsonLines;
  }
  request.Jobs = JobsOption(options);
  return request;
}

int CompareCommand(const std::vector<std::string_view>& args) {
  const CompareRequest request = ParseCompareOptions(args);
  if (request.Help) return PrintUsage("compare");
  const std::string shown = OutputName(request.Output);
  std::optional<OutputFile> file;
  try {
    RefuseToReplace(request.Output, {{request.Main, "the recording"}, {request.Other.Recording, "the recording"}});
    file.emplace(request.Output);
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  const std::optional<Run> main = LoadOrReport(request.Main, request.Jobs);
  if (!main) return 1;
  const std::optional<Run> other = LoadOrReport(request.Other.Recording, request.Jobs);
  if (!other) return 1;
  std::string table(CompareTableHeader(request.Format));
  try {
    AppendCompareRows(table, request.Format,
                      CompareRuns(*main, *other, {request.MainKm, request.Other.Km, request.StepKm}));
  } catch (const Error& e) {
    return ReportError(request.Other.Recording, e);
  } catch (const std::bad_alloc&) {
    return ReportError(request.Other.Recording, "Out of memory");
  }
  try {
    file->Write(table);
    file->Commit();
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  return 0;
}

}  // namespace lenta::cli
