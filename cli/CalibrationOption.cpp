/*
 * Loads the calibration table once, then resolves it against runs: ReadOrReport fills table_, and
 * the const resolvers only read it, so the read has to come first.
 */
#include "cli/CalibrationOption.h"

#include <new>

#include "cli/ErrorReport.h"

namespace lenta::cli {

std::string CalibrationPathOption(const Options& options) {
  const std::string* path = options.Value(kCalibrationSpec.Name);
  return path ? *path : std::string();
}

bool CalibrationOption::ReadOrReport() {
  if (!Given()) return true;
  try {
    table_ = ReadCalibrationFile(path_);
  } catch (const Error& e) {
    ReportError(path_, e);
    return false;
  } catch (const std::bad_alloc&) {
    ReportError(path_, "Out of memory");
    return false;
  }
  return true;
}

bool CalibrationOption::ResolveOrReport(const Run& run, bool countUp, std::shared_ptr<const Calibration>& trueKm,
                                        std::string_view recording) const {
  // Without a table trueKm is left as the caller passed it, and this still counts as success.
  if (!table_) return true;
  try {
    trueKm = CalibrationOf(*table_, run, countUp, recording);
  } catch (const Error& e) {
    ReportError(path_, e);
    return false;
  }
  return true;
}

std::shared_ptr<const Calibration> CalibrationOption::Resolve(const Run& run, bool countUp) const {
  // Table() is null until a read has succeeded.
  return CalibrationForRun(Table(), path_, run, countUp);
}

}  // namespace lenta::cli
