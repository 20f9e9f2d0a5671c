/*
 * Drives the window as a user would, writing recordings into the test's folder, opening them
 * through the Open button with a scripted dialog and spinning an event loop until the load ends,
 * so that tests can then read the window's state and pixels.
 */
#include "FormFixture.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include "app/RunLoading.h"

#include "chart/Colors.h"

namespace lenta::testing {

bool WaitForLoad(TForm1& form, int seconds) {
  if (!form.Loading->Running()) return true;
  QEventLoop loop;
  bool ended = false;
  // With the loop as context, the connection and the timer below end with it, so neither touches
  // these locals after the return.
  QObject::connect(&form, &TForm1::LoadEnded, &loop, [&] {
    ended = true;
    loop.quit();
  });
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  return ended;
}

QString FormTest::SaveReviewWithStopMin(int seconds) {
  const QString reviewPath = Form.Reviewing->SuggestedReviewPath();
  Form.Reviewing->SaveTo(reviewPath);
  QFile file(reviewPath);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "the review saved cannot be read";
    return {};
  }
  QByteArray json = file.readAll();
  file.close();
  const qsizetype at = json.indexOf("\"stop_min_s\": ");
  if (at < 0) {
    ADD_FAILURE() << "the review saved has no stop_min_s";
    return {};
  }
  // Replaces the key and its value up to the next comma, which stays; a comma must therefore
  // follow the value.
  json.replace(at, json.indexOf(',', at) - at, "\"stop_min_s\": " + QByteArray::number(seconds));
  // WriteFile writes into the test's folder, so equal paths show that the saved review itself was
  // overwritten.
  EXPECT_EQ(WriteFile(QFileInfo(reviewPath).fileName(), json), reviewPath);
  return reviewPath;
}

QString FormTest::WriteFile(const QString& name, const QByteArray& bytes) {
  const QString path = Folder.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

QByteArray FormTest::SteadyRun(int n, double speed) {
  QByteArray bytes;
  for (int i = 0; i <= n; ++i) {
    bytes += QByteArray::number(speed) + "#10#" + QByteArray::number(i / 60 % 60) + "#" + QByteArray::number(i % 60) +
             "#0#0#0\n";
  }
  return bytes;
}

void FormTest::Open(const QString& path) {
  // The runner outlives this call, so it holds its own copy of path.
  Form.OpenDialog1.Runner = [path](TOpenDialog& dialog, QWidget*) {
    dialog.FileName = path;
    return true;
  };
  Form.Button1->click();
  EXPECT_TRUE(WaitForLoad(Form));
}

std::vector<int> FormTest::GreyColumns(int row) const {
  std::vector<int> columns;
  for (int x = 0; x < Picture().Width; ++x) {
    if (Pixel(x, row) == (0xFF000000u | clGray)) columns.push_back(x);
  }
  return columns;
}

}  // namespace lenta::testing
