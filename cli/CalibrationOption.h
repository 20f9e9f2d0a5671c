#pragma once
// --calibration FILE: the true kilometre of the run, from a calibration file
// whose places are resolved against the run once it is loaded.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/CalibrationFile.h"
#include "cli/Options.h"
#include "data/Error.h"
#include "data/Run.h"

namespace lenta::cli {

inline constexpr OptionSpec kCalibrationSpec{"--calibration", "", true};
inline constexpr std::string_view kCalibrationFileName = "the calibration file";

// The file named by --calibration, empty without it; throws UsageError for
// an empty name.
std::string CalibrationPathOption(const Options& options);

class CalibrationOption {
 public:
  // The calibration of the file at `path`, none for an empty path.
  explicit CalibrationOption(std::string path) : path_(std::move(path)) {}

  bool Given() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }

  // Reads the file; a failure is reported as FILE:LINE: MESSAGE and gives
  // false. True without the option.
  bool ReadOrReport();
  // The calibration of `run` (nothing without the option), or false with
  // the failure reported as FILE:LINE: MESSAGE. A command of two runs names
  // the run's `recording`, which a place outside it then names.
  bool ResolveOrReport(const Run& run, bool countUp, std::shared_ptr<const Calibration>& trueKm,
                       std::string_view recording = {}) const;
  // The same for a run among many: a failure throws Error without a line
  // whose message names the file and its line.
  std::shared_ptr<const Calibration> Resolve(const Run& run, bool countUp) const;

  const CalibrationTable* Table() const { return table_ ? &*table_ : nullptr; }

 private:
  std::string path_;
  std::optional<CalibrationTable> table_;
};

}  // namespace lenta::cli
