#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Reading.h"
#include "cli/Options.h"
#include "cli/Print.h"
#include "data/InputFile.h"
#include "print/PrintLayout.h"

namespace lenta::cli {

// What `lenta-cli report` is asked to do.
struct ReportRequest : PdfTape {
  bool Help = false;
  std::string Review;  // --review, else the review beside the recording when there is one
  FileKinds ReviewKinds = FileKinds::Any;  // the review beside the recording only as a regular file
  bool RealTape = false;
  // How the run is read as the command line says; the review's settings
  // serve where it says nothing.
  lenta::Reading Reading;
  int Jobs = 1;  // threads of the load
  Options Given;
};
// Reads and checks the options of a report; throws UsageError.
ReportRequest ParseReportOptions(const std::vector<std::string_view>& args);

// `lenta-cli report ...`; returns the exit status.
int ReportCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
