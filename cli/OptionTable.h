#pragma once
// Every option of lenta-cli, once: its names, the value it takes and its
// help. The commands accept the options their entry of the command table
// names (ParseCommandOptions), and the usage texts of the options that
// commands share are written from here.
#include <span>
#include <string>
#include <string_view>

#include "cli/Options.h"

namespace lenta::cli {

struct OptionEntry {
  OptionSpec Spec;
  std::string_view Value;  // the value's name in the usage ("FILE"), empty for a flag
  // The help, its lines after the first on lines of their own; "{default}"
  // stands for the default the reading of a run gives the option.
  std::string_view Help;
  // The column, after the indent, at which the help starts.
  int Column = 16;
};

std::span<const OptionEntry> OptionTable();
// The entry of a long name; nothing for a name the table does not hold.
const OptionEntry* OptionNamed(std::string_view name);
// The usage lines of an option: the indent, its name and value, its help.
std::string OptionUsage(const OptionEntry& entry);
// The default of an option as its help says it, empty for one without.
std::string DefaultOf(std::string_view name);

}  // namespace lenta::cli
