#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Options.h"
#include "print/PrintLayout.h"

namespace lenta::cli {

// What `lenta-cli report` is asked to do.
struct ReportRequest {
  bool Help = false;
  std::string Recording;
  std::string Output;
  std::string Review;  // --review, else the review beside the recording when there is one
  int32_t HundredthsPerKm = kDefaultHundredthsPerKm;
  PaperSize Paper = kPapers[0];
  bool RealTape = false;
  int Jobs = 1;  // threads of the load
  Options Given;
};
// Reads and checks the options of a report; throws UsageError.
ReportRequest ParseReportOptions(const std::vector<std::string_view>& args);

// `lenta-cli report ...`; returns the exit status.
int ReportCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
