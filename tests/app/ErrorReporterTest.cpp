/*
 * Follows an exception from being caught to being shown: an exception_ptr becomes an ErrorReport
 * of caption, message and details, ReportCurrentException hands such a report to the installed
 * reporter, and FillErrorBox puts one into a message box. The tests take these steps one at a
 * time, each building its own input. The reporter is shared state of the program, so the test that
 * replaces it puts the former one back.
 */
#include "app/ErrorReporter.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>

#include <stdexcept>
#include <string>

namespace lenta {
namespace {

// The folder and one suffix go, then the first letter is raised and the rest lowered:
// "/opt/my.Viewer.bin" loses ".bin" but keeps its inner dot and becomes "My.viewer".
TEST(ApplicationTitleTest, IsTheExecutableNameWithOnlyItsFirstLetterUpperCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/local/bin/lenta", "Lenta"},
      {"LENTA.EXE", "Lenta"},
      {"/opt/my.Viewer.bin", "My.viewer"},
      {"build/app/lenta_app_tests", "Lenta_app_tests"},
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(ApplicationTitle(QString::fromUtf8(path)), QString::fromUtf8(title));
}

TEST(MakeErrorReportTest, AppliesTheFullStopRuleAndNamesTheFileOfALoadError) {
  Error atLine = Error::NotAnInteger("x");
  atLine.SetLine(7);
  struct Case {
    std::exception_ptr error;
    const char* message;
    const char* details;
  };
  // The last case gives the length 7 explicitly, since a string built from the literal alone would
  // end at its NUL and the bytes after it would go untested.
  const Case cases[] = {
      {std::make_exception_ptr(Error::DivideByZero()), "Floating point division by zero.", ""},
      {std::make_exception_ptr(FileError(atLine, "/tmp/run.txt")), "'x' is not a valid integer value.",
       "Файл: /tmp/run.txt\nСтрока: 7"},
      {std::make_exception_ptr(FileError(Error::FromErrno(ENOENT), "/tmp/none.txt")), "File not found.",
       "Файл: /tmp/none.txt"},
      {std::make_exception_ptr(std::runtime_error("Ends with a stop.")), "Ends with a stop.", ""},
      // Control bytes of a quoted field show escaped; a NUL does not end the text.
      {std::make_exception_ptr(Error::NotAnInteger(std::string("1\0\x1B[2J\x7F", 7))),
       "'1\\x00\\x1B[2J\\x7F' is not a valid integer value.", ""},
  };
  for (const Case& c : cases) {
    const ErrorReport report = MakeErrorReport(c.error);
    EXPECT_EQ(report.Caption, ApplicationTitle());
    EXPECT_EQ(report.Message, QString::fromUtf8(c.message));
    EXPECT_EQ(report.Details, QString::fromUtf8(c.details));
  }
}

TEST(ReportCurrentExceptionTest, GoesToTheInstalledReporter) {
  std::vector<ErrorReport> reports;
  const ErrorReporter previous = SetErrorReporter([&](const ErrorReport& r) { reports.push_back(r); });
  try {
    throw Error::IntDivideByZero();
  } catch (...) {
    ReportCurrentException();
  }
  // Restored before the assertion, which may leave the test early: the lambda refers to the local
  // reports and must not stay installed beyond them.
  SetErrorReporter(previous);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Message, QStringLiteral("Division by zero."));
}

TEST(ErrorBoxTest, ShowsQuotedMarkupAsItStands) {
  const ErrorReport report{QStringLiteral("Lenta"), QStringLiteral("'<b>1</b>' is not a valid integer value."),
                           QStringLiteral("Файл: <i>run</i>.txt")};
  QMessageBox box;
  FillErrorBox(box, report);
  box.show();
  EXPECT_EQ(box.text(), report.Message);
  EXPECT_EQ(box.icon(), QMessageBox::Critical);
  // A message box has labels of its own as well, so the report's two are found by their text; the
  // count keeps the loop from passing without having found them.
  int shown = 0;
  for (QLabel* label : box.findChildren<QLabel*>()) {
    if (label->text() != report.Message && label->text() != report.Details) continue;
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    ++shown;
  }
  EXPECT_EQ(shown, 2);
}

}  // namespace
}  // namespace lenta
