// lenta-cli: decodes recordings and draws their charts without the window.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Compare.h"
#include "cli/ErrorReport.h"
#include "cli/Events.h"
#include "cli/Export.h"
#include "cli/Info.h"
#include "cli/Measure.h"
#include "cli/Options.h"
#include "cli/Print.h"
#include "cli/Render.h"
#include "cli/Report.h"
#include "cli/Summary.h"
#include "export/OutputFile.h"

namespace {

// A failed write, say to a full disk, is reported and sets the exit status.
int PrintVersion() {
  try {
    lenta::WriteAll(STDOUT_FILENO, "lenta-cli " LENTA_VERSION "\n");
  } catch (const lenta::Error& e) {
    return lenta::cli::ReportError("standard output", e);
  }
  return 0;
}

}  // namespace

// Hands the arguments after the command's name to that command and returns its status. A
// UsageError that gets this far ends with 2, any other standard exception with 1.
int main(int argc, char** argv) {
  using namespace lenta::cli;
  lenta::RemoveTemporaryFilesOnSignals();
  // Declared outside the try because the handler below reads it; it is still empty when no command
  // was given.
  std::string_view command;
  try {
    if (argc < 2) throw UsageError("a command is needed");
    command = argv[1];
    // Relies on the check of argc above: with argc 2 the range is empty, with less it would run
    // backwards.
    const std::vector<std::string_view> args(argv + 2, argv + argc);
    if (command == "--help" || command == "-h" || command == "help") {
      // "help COMMAND" is "COMMAND --help".
      return PrintUsage(command == "help" && argc == 3 && IsCommand(argv[2]) ? argv[2] : "");
    }
    if (command == "--version") return PrintVersion();
    if (command == "events") return EventsCommand(args);
    if (command == "summary") return SummaryCommand(args);
    if (command == "export") return ExportCommand(args);
    if (command == "info") return InfoCommand(args);
    if (command == "render") return RenderCommand(args);
    if (command == "print") return PrintCommand(args);
    if (command == "measure") return MeasureCommand(args);
    if (command == "report") return ReportCommand(args);
    if (command == "compare") return CompareCommand(args);
    throw UsageError("unknown command '" + std::string(command) + "'");
  } catch (const UsageError& e) {
    // A command's own usage, or the list of commands.
    const std::string usage = IsCommand(command) ? UsageText(command) : ShortUsageText();
    std::fprintf(stderr, "lenta-cli: %s\n%s", e.what(), usage.c_str());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lenta-cli: %s\n", e.what());
    return 1;
  }
}
