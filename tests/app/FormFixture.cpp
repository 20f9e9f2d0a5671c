#include "FormFixture.h"

#include <QFile>
#include <QPushButton>

#include "chart/Colors.h"

namespace lenta::testing {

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
  Form.OpenDialog1.Runner = [path](TOpenDialog& dialog, QWidget*) {
    dialog.FileName = path;
    return true;
  };
  Form.Button1->click();
}

std::vector<int> FormTest::GreyColumns(int row) const {
  std::vector<int> columns;
  for (int x = 0; x < Picture().Width; ++x) {
    if (Pixel(x, row) == (0xFF000000u | clGray)) columns.push_back(x);
  }
  return columns;
}

}  // namespace lenta::testing
