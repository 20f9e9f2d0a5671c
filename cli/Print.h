#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Reading.h"
#include "cli/Compare.h"
#include "cli/Options.h"
#include "print/PrintLayout.h"

namespace lenta::cli {

// What `lenta-cli print` is asked to do.
// What print and report share of their command lines: the one recording,
// the PDF written (-o, --format pdf), the scale and the paper.
struct PdfTape {
  std::string Recording;
  std::string Output;
  int32_t HundredthsPerKm = kDefaultHundredthsPerKm;
  PaperSize Paper = kPapers[0];
};
// Reads them for `command`; throws UsageError.
void ReadPdfTape(std::string_view command, const Options& options, PdfTape& tape);

struct PrintRequest : PdfTape {
  bool Help = false;
  bool Portrait = false;
  // How the run is read: its start kilometre, direction and calibration.
  lenta::Reading Reading;
  bool RealTape = false;
  PrintRange Range;
  int Jobs = 1;  // threads of the load
  // The run whose speed trace --compare lays over every page.
  std::optional<OtherRun> Compare;
};
// Reads and checks the options of a print; throws UsageError.
PrintRequest ParsePrintOptions(const std::vector<std::string_view>& args);

// `lenta-cli print ...`; returns the exit status.
int PrintCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
