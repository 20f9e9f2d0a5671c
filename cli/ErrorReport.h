#pragma once
#include <string>
#include <string_view>

#include "data/Error.h"

namespace lenta::cli {

// Writes the one error line of a failed command to standard error,
// "FILE:LINE: MESSAGE" when the error belongs to a line of the file and
// "FILE: MESSAGE" otherwise, the message as the window shows it. Returns
// the exit status of a failed command, 1. Control bytes of the file name
// and of the message are written escaped, as VisibleText does.
int ReportError(std::string_view file, const Error& error);
int ReportError(std::string_view file, std::string_view message);

// Writes a warning on something that goes ahead as asked but may not be
// what was meant: "FILE: warning: MESSAGE", escaped as ReportError does.
void ReportWarning(std::string_view file, std::string_view message);

// How an output path is named in messages: "standard output" for "-".
std::string OutputName(std::string_view path);

}  // namespace lenta::cli
