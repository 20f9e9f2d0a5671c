#pragma once
// The command line of the viewer: `lenta [FILE]`, `--help`, `--version`.
#include <string>
#include <string_view>
#include <vector>

namespace lenta {

struct CommandLine {
  enum class Action { Start, Help, Version, Refuse };
  Action What = Action::Start;
  std::string File;     // the recording to open at start; empty for none
  std::string Problem;  // why the command line is refused, one line
};

// Reads the arguments after the program's name. "--" ends the options, so
// that a file whose name begins with "-" can be named.
CommandLine ReadCommandLine(const std::vector<std::string_view>& args);

// What --help and --version print.
std::string ViewerUsage();
std::string ViewerVersion();

}  // namespace lenta
