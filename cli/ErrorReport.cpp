#include "cli/ErrorReport.h"

#include <unistd.h>

#include <string>

#include "data/Utf8.h"
#include "export/OutputFile.h"

namespace lenta::cli {
namespace {

// The file name and the message may hold any bytes, a quoted field of the
// recording among them; no control byte of theirs reaches the terminal.
int WriteLine(std::string_view file, long long line, std::string_view message) {
  std::string text = VisibleText(QuotedText(file));
  if (line > 0) {
    text += ':';
    text += std::to_string(line);
  }
  text += ": ";
  text += VisibleText(DisplayMessage(message));
  text += '\n';
  // One write, so that the line is not interleaved with other output.
  ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
  return 1;
}

}  // namespace

int ReportError(std::string_view file, const Error& error) { return WriteLine(file, error.Line(), error.Message()); }

int ReportError(std::string_view file, std::string_view message) { return WriteLine(file, 0, message); }

void ReportWarning(std::string_view file, std::string_view message) {
  WriteLine(file, 0, "warning: " + std::string(message));
}

std::string OutputName(std::string_view path) {
  return path == kStandardOutputPath ? "standard output" : std::string(path);
}

}  // namespace lenta::cli
