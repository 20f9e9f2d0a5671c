#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Compare.h"
#include "print/PrintLayout.h"

namespace lenta::cli {

// What `lenta-cli print` is asked to do.
struct PrintRequest {
  bool Help = false;
  std::string Recording;
  std::string Output;
  int32_t HundredthsPerKm = kDefaultHundredthsPerKm;
  PaperSize Paper = kPapers[0];
  bool Portrait = false;
  std::string StartKm = "0";
  bool CountDown = false;
  bool RealTape = false;
  PrintRange Range;
  int Jobs = 1;  // threads of the load
  std::string Calibration;  // the file of --calibration, empty without it
  // The run whose speed trace --compare lays over every page.
  std::optional<OtherRun> Compare;
};
// Reads and checks the options of a print; throws UsageError.
PrintRequest ParsePrintOptions(const std::vector<std::string_view>& args);

// `lenta-cli print ...`; returns the exit status.
int PrintCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
