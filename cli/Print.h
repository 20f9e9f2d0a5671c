#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/PrintLayout.h"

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
};
// Reads and checks the options of a print; throws UsageError.
PrintRequest ParsePrintOptions(const std::vector<std::string_view>& args);

// Millimetres written with at most two decimals ("10", "12.5", "0.01"), in
// hundredths; false for anything else.
bool ReadHundredths(std::string_view text, int32_t& hundredths);

// `lenta-cli print ...`; returns the exit status.
int PrintCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
