// lenta-cli: decodes recordings and draws their charts without the window.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Events.h"
#include "cli/Export.h"
#include "cli/Info.h"
#include "cli/Measure.h"
#include "cli/Options.h"
#include "cli/Print.h"
#include "cli/Render.h"
#include "cli/Summary.h"
#include "export/OutputFile.h"

int main(int argc, char** argv) {
  using namespace lenta::cli;
  lenta::RemoveTemporaryFilesOnSignals();
  try {
    if (argc < 2) throw UsageError("a command is needed");
    const std::string_view command = argv[1];
    const std::vector<std::string_view> args(argv + 2, argv + argc);
    if (command == "--help" || command == "-h" || command == "help") return PrintUsage();
    if (command == "events") return EventsCommand(args);
    if (command == "summary") return SummaryCommand(args);
    if (command == "export") return ExportCommand(args);
    if (command == "info") return InfoCommand(args);
    if (command == "render") return RenderCommand(args);
    if (command == "print") return PrintCommand(args);
    if (command == "measure") return MeasureCommand(args);
    throw UsageError("unknown command '" + std::string(command) + "'");
  } catch (const UsageError& e) {
    std::fprintf(stderr, "lenta-cli: %s\n%s", e.what(), UsageText().data());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lenta-cli: %s\n", e.what());
    return 1;
  }
}
