#pragma once
// Reading the command line of lenta-cli: options, their values and the
// strict number readings they use.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/NumberReading.h"

namespace lenta::cli {

// A command line that cannot be carried out as written. main() prints the
// message and the usage text on standard error and exits with status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether lenta-cli has a command of that name.
bool IsCommand(std::string_view command);
// The usage text of one command, or of every command for any other name.
std::string UsageText(std::string_view command = {});
// The names of the commands and where to read more, for a command line
// without a command it knows.
std::string ShortUsageText();
// Writes the usage text of a command (of every command for an empty name)
// to standard output; returns the exit status, 1 with the error reported
// when it cannot be written.
int PrintUsage(std::string_view command = {});

struct OptionSpec {
  std::string_view Name;       // "--scale"
  std::string_view ShortName;  // "-o", or empty
  bool TakesValue = false;
};

// The options of one command, read from its arguments. "--name value",
// "--name=value" and "-o value" are accepted; "--" ends the options; an
// option given twice keeps its last value.
struct Options {
  std::vector<std::string> Positionals;
  std::map<std::string, std::string, std::less<>> Values;  // by long name
  std::set<std::string, std::less<>> Flags;                // by long name
  bool Help = false;

  bool Has(std::string_view name) const { return Values.count(name) > 0 || Flags.count(name) > 0; }
  const std::string* Value(std::string_view name) const;
};

// Throws UsageError for an unknown option or a missing value.
Options ParseOptions(const std::vector<std::string_view>& args, std::initializer_list<OptionSpec> specs);
Options ParseOptions(const std::vector<std::string_view>& args, const std::vector<OptionSpec>& specs);
// The options of the option table that `command` takes, and the command's
// arguments read with them.
std::vector<std::string_view> OptionsOfCommand(std::string_view command);
// Reads a command's arguments with the options of the table it takes and
// checks each value given by its entry's check; throws UsageError.
Options ParseCommandOptions(std::string_view command, const std::vector<std::string_view>& args);

// Decimal digits with an optional sign and nothing else, within the signed
// 32-bit range.
bool ReadInt32(std::string_view text, int32_t& value);
// Real numbers are read as lenta::IsRealNumber reads them.
using lenta::IsRealNumber;
// "WxH" with two positive decimal numbers.
bool ReadSize(std::string_view text, int32_t& width, int32_t& height);

// The readers below take the values ParseCommandOptions has checked.

// The value of --output, empty when absent; for a command that cannot do
// without one, throws UsageError when it is absent or empty.
const std::string& OutputOption(std::string_view command, const Options& options);

// The value of an integer option, or `fallback` when it is absent.
int32_t IntOption(const Options& options, std::string_view name, int32_t fallback);

// The text of --start-km as the start kilometre edit takes it, the
// default start when it is absent.
std::string StartKmOption(const Options& options);

// The most --jobs may ask for: more threads, or more recordings at once,
// would only wait for the disk.
inline constexpr int kMostJobs = 256;
// --jobs N, the threads of one recording's load (and the recordings read
// at once by `events` and `summary`): from 1 to kMostJobs; when absent, the processors
// this process may use.
int JobsOption(const Options& options);

}  // namespace lenta::cli
