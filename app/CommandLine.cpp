/*
 * Reduces the program's arguments to one action, with the file to open or the reason for refusing,
 * and builds the texts for help and version.
 */
#include "app/CommandLine.h"

namespace lenta {

CommandLine ReadCommandLine(const std::vector<std::string_view>& args) {
  CommandLine line;
  bool optionsEnded = false;
  std::vector<std::string_view> files;
  for (const std::string_view arg : args) {
    // A second "--" is taken as a file name, and so is a lone "-".
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--help" || arg == "-h") {
        line.What = CommandLine::Action::Help;
      } else if (arg == "--version") {
        line.What = CommandLine::Action::Version;
      } else {
        return {CommandLine::Action::Refuse, {}, "unknown option '" + std::string(arg) + "' (lenta --help lists them)"};
      }
      // The first option read decides at once, so "a b --help" gives Help although two files
      // precede it: files are counted only after the loop.
      return line;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() > 1) return {CommandLine::Action::Refuse, {}, "one recording at a time (lenta --help)"};
  if (!files.empty()) line.File = files.front();
  return line;
}

std::string ViewerUsage() {
  return "Usage: lenta [FILE]\n"
         "Shows a recorded run as a tape chart. FILE, when given, is opened once the\n"
         "window stands, as the Open button opens it.\n"
         "  --help     this text\n"
         "  --version  the version of lenta\n";
}

std::string ViewerVersion() { return std::string("lenta ") + LENTA_VERSION + "\n"; }

}  // namespace lenta
