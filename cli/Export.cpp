/*
 * Writes one recording as a CSV table, with the true kilometres when a calibration is given.
 * Options are settled first, then the output is opened, the calibration read, the recording loaded
 * and the calibration resolved against it. Only then are rows written, and the commit is the last
 * step, so an earlier failure leaves the output uncommitted.
 */
#include "cli/Export.h"

#include <optional>
#include <string>

#include "cli/CalibrationOption.h"
#include "cli/ErrorReport.h"
#include "cli/LoadRecording.h"
#include "cli/Options.h"
#include "cli/OutputFormat.h"
#include "data/Error.h"
#include "export/CsvFile.h"
#include "export/OutputFile.h"

namespace lenta::cli {
int ExportCommand(const std::vector<std::string_view>& args) {
  Options options = ParseCommandOptions("export", args);
  if (options.Help) return PrintUsage("export");
  if (options.Positionals.size() != 1) throw UsageError("export needs exactly one recording");
  const std::string& path = options.Positionals[0];
  const std::string* output = options.Value("--output");
  const std::string target = output ? *output : std::string(kStandardOutputPath);
  if (const std::string* format = options.Value("--format")) {
    if (*format != "csv") throw UsageError("--format needs csv, not '" + *format + "'");
  } else {
    // The result is dropped because csv is the one format; the call matters only for refusing an
    // output name that does not fit. An explicit --format csv skips it.
    FormatOfOutputName("export", target, {"csv"});
  }
  const std::string shown = OutputName(target);
  const int jobs = JobsOption(options);
  CalibrationOption calibration(CalibrationPathOption(options));

  // The output is checked before the recording is read, so that a refused
  // one costs no load.
  std::optional<OutputFile> file;
  try {
    if (calibration.Given()) RefuseToReplace(target, {{calibration.Path(), std::string(kCalibrationFileName)}});
    file.emplace(target, path);
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  if (!calibration.ReadOrReport()) return 1;
  const std::optional<Run> run = LoadOrReport(path, jobs);
  if (!run) return 1;
  // The sample numbers of the calibration are those of this table.
  std::shared_ptr<const Calibration> trueKm;
  // Without the option this succeeds and leaves trueKm null, which is what WriteCsv then receives.
  if (!calibration.ResolveOrReport(*run, true, trueKm)) return 1;
  try {
    // Rows go to the file as they are produced, so a failure can come after part of the table has
    // been written; the commit is then never reached.
    WriteCsv(*run, [&file](std::string_view bytes) { file->Write(bytes); }, jobs, trueKm.get());
    file->Commit();
  } catch (const Error& e) {
    return ReportError(shown, e);
  }
  return 0;
}

}  // namespace lenta::cli
