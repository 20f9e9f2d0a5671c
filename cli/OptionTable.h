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

// What the value of an option must be, checked by ParseCommandOptions
// before a command reads it; None for a flag and for the values whose
// command reads them in its own way (the formats, the paper, kilometres).
enum class ValueCheck {
  None,
  FileName,     // not empty: "--limits needs a file name"
  Number,       // a real number as IsRealNumber reads it, kept as text
  FiniteReal,   // a real number that is a finite double (RealNumberOf)
  WholeNumber,  // ReadInt32
  JobCount,     // a whole number from 1 to kMostJobs
  Size,         // WxH, two positive whole numbers
};

struct OptionEntry {
  OptionSpec Spec;
  std::string_view Value;  // the value's name in the usage ("FILE"), empty for a flag
  ValueCheck Check;
  // The help, its lines after the first on lines of their own; "{default}"
  // stands for the default the reading of a run, or the view a render
  // starts in, gives the option.
  std::string_view Help;
  // The column, after the indent, at which the help starts.
  int Column = 16;
};

std::span<const OptionEntry> OptionTable();
// The entry of a long name; nothing for a name the table does not hold.
const OptionEntry* OptionNamed(std::string_view name);
// The usage lines of an option: the indent, its name and value, its help.
std::string OptionUsage(const OptionEntry& entry);
// Throws UsageError when `value` fails the entry's check, in the words the
// command line has always used.
void CheckValue(const OptionEntry& entry, std::string_view value);
// The default of an option as its help says it, empty for one without.
std::string DefaultOf(std::string_view name);

}  // namespace lenta::cli
