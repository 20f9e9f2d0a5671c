#pragma once
// A fresh window per test, with the error reporter replaced by a list and
// every completed redraw recorded.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "app/ErrorReporter.h"
#include "app/ReviewSession.h"
#include "app/TForm1.h"

namespace lenta::testing {

// Collects the reports instead of showing a box, for the life of the object.
class ReportRecorder {
 public:
  ReportRecorder() {
    previous_ = SetErrorReporter([this](const ErrorReport& report) { Reports.push_back(report); });
  }
  ~ReportRecorder() { SetErrorReporter(previous_); }
  std::vector<ErrorReport> Reports;

 private:
  ErrorReporter previous_;
};

// Runs the event loop until the load that the window's Open started has
// ended and what follows it has run; at once when no load runs. False when
// it has not ended within `seconds`.
bool WaitForLoad(TForm1& form, int seconds = 60);

class FormTest : public ::testing::Test {
 protected:
  FormTest() {
    QObject::connect(&Form, &TForm1::ChartDrawn, [this](int32_t offset) { Drawn.push_back(offset); });
    // A review changed and not saved is let go unless a test answers otherwise.
    Form.Reviewing->AskToSave = [] { return 0; };
  }

  // Writes a recording into the test's folder and returns its path.
  QString WriteFile(const QString& name, const QByteArray& bytes);
  // A run of n + 1 lines at a steady speed (m/s), one second apart.
  static QByteArray SteadyRun(int n, double speed);
  // Runs the Open command with a dialog that answers with path, and waits
  // for its load.
  void Open(const QString& path);
  // Saves the open recording's review where the window suggests, its stop
  // threshold set to `seconds`, and returns the file's path.
  QString SaveReviewWithStopMin(int seconds);

  const Bitmap& Picture() const { return Form.Image1->Picture(); }
  uint32_t Pixel(int x, int y) const { return Picture().At(x, y); }
  // The columns of a row that show a kilometre line (grey).
  std::vector<int> GreyColumns(int row) const;

  ReportRecorder Recorder;  // before the window, which reports from its creation on
  TForm1 Form;
  std::vector<int32_t> Drawn;
  QTemporaryDir Folder;
};

}  // namespace lenta::testing
