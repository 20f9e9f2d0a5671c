#include "app/ErrorReporter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <exception>
#include <new>
#include <string_view>
#include <utility>

#include "app/WindowMessages.h"

namespace lenta {

namespace {

ErrorReporter& InstalledReporter() {
  static ErrorReporter reporter;
  return reporter;
}

}  // namespace

QString ApplicationTitle(const QString& executablePath) {
  const QString name = QFileInfo(executablePath).completeBaseName();
  if (name.isEmpty()) return name;
  return name.left(1).toUpper() + name.mid(1).toLower();
}

QString ApplicationTitle() { return ApplicationTitle(QCoreApplication::applicationFilePath()); }

namespace {
// A message may quote a field of the recording with its bytes as they stand;
// its control bytes show escaped, as on the terminal (a NUL would otherwise
// end the text in the message box).
QString MessageText(std::string_view message) { return QString::fromStdString(VisibleText(DisplayMessage(message))); }
}  // namespace

ErrorReport MakeErrorReport(const std::exception_ptr& error) {
  ErrorReport report;
  report.Caption = ApplicationTitle();
  try {
    std::rethrow_exception(error);
  } catch (const FileError& e) {
    report.Message = MessageText(WindowMessage(e));
    report.Details = QStringLiteral("Файл: %1").arg(e.FileName());
    if (e.Line() > 0) report.Details += QStringLiteral("\nСтрока: %1").arg(e.Line());
  } catch (const Error& e) {
    report.Message = MessageText(WindowMessage(e));
  } catch (const std::bad_alloc&) {
    report.Message = QString::fromStdString(DisplayMessage("Недостаточно памяти"));
  } catch (const std::exception& e) {
    report.Message = MessageText(e.what());
  } catch (...) {
    report.Message = QString::fromStdString(DisplayMessage("Неизвестная ошибка"));
  }
  return report;
}

ErrorReporter SetErrorReporter(ErrorReporter reporter) { return std::exchange(InstalledReporter(), std::move(reporter)); }

void ReportCurrentException() noexcept {
  try {
    const ErrorReport report = MakeErrorReport(std::current_exception());
    if (const ErrorReporter& reporter = InstalledReporter()) {
      reporter(report);
    } else {
      ShowErrorBox(report);
    }
  } catch (...) {
    // Nothing is left to report with; the event loop must go on regardless.
  }
}

void FillErrorBox(QMessageBox& box, const ErrorReport& report) {
  box.setIcon(QMessageBox::Critical);
  box.setWindowTitle(report.Caption);
  box.setStandardButtons(QMessageBox::Ok);
  // A message quotes the recording's bytes and names files, which may look
  // like markup; every text of the box is shown as it stands.
  box.setTextFormat(Qt::PlainText);
  box.setText(report.Message);
  if (!report.Details.isEmpty()) box.setInformativeText(report.Details);
  for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

void ShowErrorBox(const ErrorReport& report) {
  QMessageBox box(QApplication::activeWindow());
  FillErrorBox(box, report);
  box.exec();
}

}  // namespace lenta
