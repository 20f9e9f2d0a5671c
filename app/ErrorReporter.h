#pragma once
// The default error handling of the window: an error that ends a handler is
// shown in a modal message box, and the event loop goes on.
#include <QString>
#include <functional>

#include "data/Error.h"

class QMessageBox;

namespace lenta {

// What one reported error shows.
struct ErrorReport {
  QString Caption;  // the application's title
  QString Message;  // the error's message in the window's words (WindowMessage),
                    // with the full stop rule applied and its control bytes
                    // escaped (VisibleText)
  QString Details;  // informative text under the message; empty for most errors
};

using ErrorReporter = std::function<void(const ErrorReport&)>;

// A load error together with the file it came from, so that the report can
// name the file and the failing line. The message stays the load's own.
class FileError : public Error {
 public:
  FileError(const Error& error, QString fileName) : Error(error), fileName_(std::move(fileName)) {}
  const QString& FileName() const { return fileName_; }

 private:
  QString fileName_;
};

// The title of an application run from the executable at path: the file
// name without folder and extension, its first letter upper case and the
// rest lower case ("/usr/bin/lenta" gives "Lenta").
QString ApplicationTitle(const QString& executablePath);
// The title of the running application.
QString ApplicationTitle();

// The report of an exception: message, caption and, for a FileError, the
// file and line.
ErrorReport MakeErrorReport(const std::exception_ptr& error);

// Installs the reporter that receives every report; an empty one restores
// the message box. Returns the previous reporter.
ErrorReporter SetErrorReporter(ErrorReporter reporter);

// Reports the exception being handled; call from inside a catch block.
// Never throws.
void ReportCurrentException() noexcept;

// The message box: stop icon, OK button, caption and message of the report.
void ShowErrorBox(const ErrorReport& report);
// Puts the report into a message box: stop icon, caption, OK, and the
// message and details as plain text.
void FillErrorBox(QMessageBox& box, const ErrorReport& report);

}  // namespace lenta
