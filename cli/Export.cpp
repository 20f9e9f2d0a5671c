#include "cli/Export.h"

#include <charconv>
#include <optional>
#include <string>

#include "cli/ErrorReport.h"
#include "cli/LoadRecording.h"
#include "cli/Options.h"
#include "cli/TimeText.h"
#include "data/Error.h"
#include "export/OutputFile.h"

namespace lenta::cli {
namespace {

constexpr std::string_view kCsvHeader = "sample,time,speed_kmh,distance_m,aux,indication,step,minutes,seconds\n";
constexpr size_t kChunk = 1 << 18;
// Room for the longest row: nine fields and their separators.
constexpr size_t kMaxRow = 9 * 25;

// Each field has room for its longest text (a single needs 15 characters,
// a 64-bit number 20), so to_chars never fails here.
constexpr int kFieldRoom = 24;

char* PutFloat(char* p, float value) { return std::to_chars(p, p + kFieldRoom, value).ptr; }

char* PutUnsigned(char* p, unsigned long long value) { return std::to_chars(p, p + kFieldRoom, value).ptr; }

}  // namespace

void WriteCsv(const TLoadedRun& run, const std::function<void(std::string_view)>& sink) {
  std::string chunk;
  chunk.reserve(kChunk + kMaxRow);
  chunk.append(kCsvHeader);
  char row[kMaxRow];
  for (size_t i = 1; i < run.Samples.size(); ++i) {
    const TSample& s = run.Samples[i];
    char* p = PutUnsigned(row, i);
    *p++ = ',';
    p = PutTime(p, s.Minutes, s.Seconds);
    *p++ = ',';
    p = PutFloat(p, s.Speed);
    *p++ = ',';
    p = PutFloat(p, s.Distance);
    *p++ = ',';
    p = PutFloat(p, s.AuxValue);
    *p++ = ',';
    p = PutUnsigned(p, s.IndicationCode);
    *p++ = ',';
    p = PutUnsigned(p, s.StepValue);
    *p++ = ',';
    p = PutUnsigned(p, s.Minutes);
    *p++ = ',';
    p = PutUnsigned(p, s.Seconds);
    *p++ = '\n';
    chunk.append(row, static_cast<size_t>(p - row));
    if (chunk.size() >= kChunk) {
      sink(chunk);
      chunk.clear();
    }
  }
  if (!chunk.empty()) sink(chunk);
}

int ExportCommand(const std::vector<std::string_view>& args) {
  Options options = ParseOptions(args, {{"--output", "-o", true}});
  if (options.Help) return PrintUsage();
  if (options.Positionals.size() != 1) throw UsageError("export needs exactly one recording");
  const std::string& path = options.Positionals[0];
  const std::string* output = options.Value("--output");
  const std::string target = output ? *output : std::string(kStandardOutputPath);
  const std::string shown = OutputName(target);

  // The output is checked before the recording is read, so that a refused
  // one costs no load.
  std::optional<OutputFile> file;
  try {
    file.emplace(target, path);
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  const std::optional<TLoadedRun> run = LoadOrReport(path);
  if (!run) return 1;
  try {
    WriteCsv(*run, [&file](std::string_view bytes) { file->Write(bytes); });
    file->Commit();
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  return 0;
}

}  // namespace lenta::cli
