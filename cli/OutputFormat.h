#pragma once
// The format an output's name asks for. A name whose extension is none of
// the command's formats is refused, unless --format names the format: a
// picture under .gif or a table under .png is not written by mistake. "-"
// (standard output), FIFOs and character devices are written as they stand
// whatever their name, and a name without an extension takes the command's
// first format.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "cli/Options.h"
#include "export/EventTable.h"

namespace lenta::cli {

// The extension of `output`, lowercased, when it is one of `formats`;
// nothing for a name without one and for an output written as it stands.
// Throws UsageError naming `command` for any other extension.
std::optional<std::string> FormatOfOutputName(std::string_view command, const std::string& output,
                                              std::initializer_list<std::string_view> formats);

// The format of a table command's output: --format csv or jsonl, else the
// extension of `output` (CSV for standard output and a name without one).
// Throws UsageError naming `command`.
EventFormat TableFormatOption(std::string_view command, const Options& options, const std::string& output);

}  // namespace lenta::cli
