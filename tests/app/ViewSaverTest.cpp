// Ctrl+S: the name and folder the dialog suggests, the extensions it
// refuses, and markers A and B in the saved picture.
#include "app/ViewSaver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <set>

#include "FormFixture.h"
#include "export/PngFile.h"

namespace lenta::testing {
namespace {

void PressCtrlS(TForm1& form) {
  form.show();
  QApplication::setActiveWindow(&form);
  QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
}

// The name suggested is the recording's with the kilometres that the grid
// reads at the view's first and last columns, in the recording's folder;
// where the view begins before the grid's first line (Home, or a start
// half-way along a kilometre), from that line on.
TEST_F(FormTest, CtrlSSuggestsTheRecordingsNameWithTheViewsKilometres) {
  struct Case {
    int position;  // of the scroll bar
    const char* startKm;
    bool countDown;
    const char* name;
  };
  const Case cases[] = {
      {0, "0", false, "trip.2_0.000-24.600.png"},
      {100, "0", false, "trip.2_2.500-27.100.png"},
      {-10, "0", false, "trip.2_0.000-24.350.png"},
      {0, "12.5", true, "trip.2_12.000--11.100.png"},
  };
  const QString folder = Folder.filePath(QStringLiteral("runs"));
  ASSERT_TRUE(QDir().mkpath(folder));
  Open(WriteFile(QStringLiteral("runs/trip.2.txt"), SteadyRun(2000, 20)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form.Edit2->setText(QString::fromLatin1(c.startKm));
    (c.countDown ? Form.RadioButton2 : Form.RadioButton1)->setChecked(true);
    Form.Button2Click();
    Form.ScrollBar1->setValue(c.position);
    QString suggested;
    QString directory;
    Form.Saver.DialogRunner = [&](QFileDialog& dialog) {
      suggested = dialog.selectedFiles().value(0);
      directory = dialog.directory().absolutePath();
      return QString();
    };
    PressCtrlS(Form);
    EXPECT_EQ(directory.toStdString(), QDir(folder).absolutePath().toStdString());
    EXPECT_EQ(suggested.toStdString(), QDir(folder).absoluteFilePath(QString::fromLatin1(c.name)).toStdString());
  }
  EXPECT_TRUE(Recorder.Reports.empty());
  // The dialog changed nothing; only the run's file is there.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("trip.2.txt")});
}

// A name of another extension, or of none, is refused before anything is
// written: no PNG by another name, no temporary file left.
TEST_F(FormTest, CtrlSRefusesAnUnknownExtensionAndWritesNothing) {
  Open(WriteFile(QStringLiteral("run.txt"), SteadyRun(300, 20)));
  const std::pair<const char*, const char*> cases[] = {
      {"view.jpg", "Неизвестное расширение «.jpg»; вид сохраняется в файлы .png, .pdf или .svg."},
      {"view.PNG.bak", "Неизвестное расширение «.bak»; вид сохраняется в файлы .png, .pdf или .svg."},
      {"view", "У имени файла нет расширения; вид сохраняется в файлы .png, .pdf или .svg."},
  };
  for (const auto& [name, message] : cases) {
    const QString chosen = Folder.filePath(QString::fromLatin1(name));
    Form.Saver.DialogRunner = [chosen](QFileDialog&) { return chosen; };
    PressCtrlS(Form);
    ASSERT_FALSE(Recorder.Reports.empty()) << name;
    EXPECT_EQ(Recorder.Reports.back().Message, QString::fromUtf8(message));
  }
  EXPECT_EQ(Recorder.Reports.size(), std::size(cases));
  EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("run.txt")});
}

// With the dialog's check box ticked the picture is the window's, markers
// and all; without, it differs from that only in the markers' columns,
// their lines and letters.
TEST_F(FormTest, CtrlSSavesTheMarkersWhenAsked) {
  Open(WriteFile(QStringLiteral("run.txt"), SteadyRun(300, 20)));
  QString target;
  bool tick = false;
  bool boxEnabled = false;
  Form.Saver.DialogRunner = [&](QFileDialog& dialog) {
    auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("withMarkers"));
    EXPECT_NE(box, nullptr);
    if (box == nullptr) return QString();
    boxEnabled = box->isEnabled();
    box->setChecked(tick);
    return target;
  };
  target = Folder.filePath(QStringLiteral("none.png"));
  PressCtrlS(Form);
  EXPECT_FALSE(boxEnabled);

  // Columns 200 and 400 at 25 m per pixel.
  Form.SetMarker(Marker::A, 5000);
  Form.SetMarker(Marker::B, 10000);
  const Bitmap shown = Picture();
  target = Folder.filePath(QStringLiteral("plain.png"));
  PressCtrlS(Form);
  EXPECT_TRUE(boxEnabled);
  EXPECT_FALSE(Form.Saver.WithMarkers);
  tick = true;
  target = Folder.filePath(QStringLiteral("marked.svg"));
  PressCtrlS(Form);
  target = Folder.filePath(QStringLiteral("marked.png"));
  PressCtrlS(Form);
  EXPECT_TRUE(Form.Saver.WithMarkers);
  ASSERT_TRUE(Recorder.Reports.empty());

  const Bitmap plain = ReadPng(Folder.filePath(QStringLiteral("plain.png")).toStdString());
  const Bitmap marked = ReadPng(Folder.filePath(QStringLiteral("marked.png")).toStdString());
  EXPECT_EQ(marked.Pixels, shown.Pixels);
  ASSERT_EQ(plain.Width, marked.Width);
  ASSERT_EQ(plain.Height, marked.Height);
  std::set<int> changed;
  for (int y = 0; y < plain.Height; ++y) {
    for (int x = 0; x < plain.Width; ++x) {
      if (plain.At(x, y) != marked.At(x, y)) changed.insert(x);
    }
  }
  // A marker's line stands in its column, its letter in the 8 right of it.
  EXPECT_TRUE(changed.count(200) && changed.count(400));
  for (int x : changed) EXPECT_TRUE((x >= 200 && x <= 208) || (x >= 400 && x <= 408)) << x;
  EXPECT_TRUE(QFileInfo::exists(Folder.filePath(QStringLiteral("marked.svg"))));
}

// The scale edit is read at each redraw, leniently: "50 м" draws at 50, a
// text with no number fails as 0 does, after the background. What is saved
// is the last complete redraw, whatever the edit or a failed redraw left.
TEST_F(FormTest, CtrlSSavesTheScaleOfTheLastCompleteRedraw) {
  Open(WriteFile(QStringLiteral("run.txt"), SteadyRun(3000, 20)));
  Form.Edit1->setText(QStringLiteral("50"));
  Form.Button2Click();
  const Bitmap at50 = Picture();
  Form.Edit1->setText(QString::fromUtf8("50 м"));
  Form.Button2Click();
  EXPECT_EQ(Picture().Pixels, at50.Pixels);
  ASSERT_TRUE(Recorder.Reports.empty());

  Form.Edit1->setText(QStringLiteral("abc"));
  Form.Image1->PointerMoved(100, 200);
  EXPECT_EQ(Form.CurrentView.Scale, 0);
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(Recorder.Reports[0].Message, QStringLiteral("Floating point division by zero."));
  EXPECT_EQ(std::set<uint32_t>(Picture().Pixels.begin(), Picture().Pixels.end()).size(), 1u);

  Form.Edit1->setText(QStringLiteral("25"));
  const QString target = Folder.filePath(QStringLiteral("view.png"));
  Form.Saver.DialogRunner = [&](QFileDialog&) { return target; };
  PressCtrlS(Form);
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(ReadPng(target.toStdString()).Pixels, at50.Pixels);
}

}  // namespace
}  // namespace lenta::testing
