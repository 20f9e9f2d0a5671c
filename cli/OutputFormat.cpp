/*
 * Picks an output format from the file name when the command line names none. TableFormatOption
 * looks at --format first and asks FormatOfOutputName only without it. That function returns
 * nothing where the name decides nothing, and the caller then takes its own default.
 */
#include "cli/OutputFormat.h"

#include <sys/stat.h>

#include <algorithm>

#include "cli/Options.h"
#include "export/OutputFile.h"

namespace lenta::cli {

// With the formats csv and jsonl, out/Tape.CSV gives csv, out.d/tape gives nothing because only
// the part after the last slash is searched, and tape.txt throws.
std::optional<std::string> FormatOfOutputName(std::string_view command, const std::string& output,
                                              std::initializer_list<std::string_view> formats) {
  if (output == kStandardOutputPath) return std::nullopt;
  struct stat st{};
  // A failing stat is no error here: a file that does not exist yet is judged by its name.
  if (::stat(output.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) return std::nullopt;
  const size_t slash = output.find_last_of('/');
  const std::string_view name = std::string_view(output).substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = name.find_last_of('.');
  // A hidden file's leading dot begins no extension.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  std::string listed;
  for (std::string_view format : formats) {
    if (extension == format) return extension;
    listed += (listed.empty() ? "" : ", ") + std::string(format);
  }
  throw UsageError(output + ": ." + std::string(name.substr(dot + 1)) + " is none of the formats of " +
                   std::string(command) + " (" + listed + "); name one with --format");
}

EventFormat TableFormatOption(std::string_view command, const Options& options, const std::string& output) {
  if (const std::string* format = options.Value("--format")) {
    if (*format == "csv") return EventFormat::Csv;
    if (*format == "jsonl") return EventFormat::JsonLines;
    throw UsageError("--format is csv or jsonl, not '" + *format + "'");
  }
  // An empty optional compares unequal to jsonl and so ends as CSV.
  return FormatOfOutputName(command, output, {"csv", "jsonl"}) == "jsonl" ? EventFormat::JsonLines : EventFormat::Csv;
}

}  // namespace lenta::cli
