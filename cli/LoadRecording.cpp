/*
 * Turns the exceptions of loading a recording or a limits file into a line on standard error and
 * an empty or false result, so a command only tests what it gets back.
 */
#include "cli/LoadRecording.h"

#include <new>

#include "cli/ErrorReport.h"
#include "data/Error.h"

namespace lenta::cli {

std::optional<Run> LoadOrReport(const std::string& path, int threads) {
  try {
    return LoadRecordingFile(path, threads);
  } catch (const Error& e) {
    ReportError(path, e);
  } catch (const std::bad_alloc&) {
    ReportError(path, "Out of memory");
  }
  return std::nullopt;
}

bool ReadLimitsOrReport(const std::string& path, std::optional<SpeedLimits>& limits, FileKinds kinds,
                        std::string* sha256Hex) {
  // An empty path counts as success and leaves `limits` and `sha256Hex` as the caller had them.
  if (path.empty()) return true;
  try {
    LimitsRead read = ReadLimitsFileAndDigest(path, kinds);
    limits = std::move(read.Limits);
    if (sha256Hex != nullptr) *sha256Hex = std::move(read.Sha256Hex);
    return true;
  } catch (const Error& e) {
    ReportError(path, e);
  } catch (const std::bad_alloc&) {
    ReportError(path, "Out of memory");
  }
  return false;
}

}  // namespace lenta::cli
