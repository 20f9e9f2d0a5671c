// The window's file dialogs: titled by what they open or save, their file
// types in one spelling, and their detailed list showing its columns whole.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

#include "FormFixture.h"
#include "app/CalibrationWindow.h"
#include "app/CompareRun.h"
#include "app/EventsWindow.h"
#include "app/ReviewSession.h"

namespace lenta::testing {
namespace {

// What one dialog showed.
struct Shown {
  QString Title;
  QStringList Types;  // the texts of its file-type list
  bool ColumnsWhole = false;
};

// Shows the dialog, waits for its folder's files, and reads it. A column
// is whole when it is as wide as its widest entry and the list shows every
// column without scrolling sideways.
Shown Read(QFileDialog& dialog) {
  Shown shown;
  shown.Title = dialog.windowTitle();
  if (const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    for (int i = 0; i < types->count(); ++i) shown.Types += types->itemText(i);
  }
  dialog.show();
  auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (list == nullptr) return shown;
  EXPECT_TRUE(QTest::qWaitFor([list] { return list->model()->rowCount(list->rootIndex()) > 0; }));
  QTest::qWait(50);
  const QHeaderView* header = list->header();
  shown.ColumnsWhole = header->length() <= list->viewport()->width();
  for (int column = 0; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    int wanted = header->sectionSizeHint(column);
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
      wanted = std::max(wanted, list->sizeHintForIndex(list->model()->index(row, column, list->rootIndex())).width());
    }
    if (header->sectionSize(column) < wanted) shown.ColumnsWhole = false;
  }
  dialog.hide();
  return shown;
}

Shown Read(const TOpenDialog& settings) {
  QFileDialog dialog;
  SetUpFileDialog(dialog, settings);
  if (!settings.FileName.isEmpty()) dialog.setDirectory(QFileInfo(settings.FileName).absolutePath());
  return Read(dialog);
}

class FileDialogsTest : public FormTest {
 protected:
  // Runs a command whose dialog the window sets up as TOpenDialog settings.
  Shown OpenDialogOf(TOpenDialog& dialog, const std::function<void()>& command) {
    Shown shown;
    dialog.Runner = [&](TOpenDialog& settings, QWidget*) {
      if (settings.FileName.isEmpty()) settings.FileName = recording_;
      shown = Read(settings);
      return false;
    };
    command();
    return shown;
  }
  // Runs a command that shows the toolkit's dialog itself.
  Shown FileDialogOf(std::function<QString(QFileDialog&)>& runner, const std::function<void()>& command) {
    Shown shown;
    runner = [&](QFileDialog& dialog) {
      shown = Read(dialog);
      return QString();
    };
    command();
    return shown;
  }
  QString recording_;
};

TEST_F(FileDialogsTest, EachIsTitledByWhatItOpensWithItsTypesInOneSpellingAndItsColumnsWhole) {
  recording_ = WriteFile(QStringLiteral("поездка с длинным именем файла для проверки.txt"), SteadyRun(300, 20));
  // A file of every type the dialogs offer, so that each lists one.
  for (const char* name : {"limits.csv", "другой.lenta.json", "отчёт.pdf", "вид.png"}) {
    WriteFile(QString::fromUtf8(name), "1");
  }
  Open(recording_);
  Form.Button5Click();
  Form.CalibrationClick();
  struct Case {
    const char* what;
    Shown shown;
    const char* title;  // empty: the toolkit's own, as the Open dialog has it
  };
  const Case cases[] = {
      {"Open", OpenDialogOf(Form.OpenDialog1, [&] { Form.Button1->click(); }), ""},
      {"compare", OpenDialogOf(Form.OpenDialog1, [&] { Form.Compare->ButtonClick(); }), "Открыть запись для сравнения"},
      {"limits", OpenDialogOf(Form.Events->LimitsDialog, [&] { Form.Events->ChooseLimits(); }),
       "Открыть ограничения скорости"},
      {"calibration", OpenDialogOf(Form.TrueKmWindow->LoadDialog, [&] { Form.TrueKmWindow->LoadButton->click(); }),
       "Открыть привязку"},
      {"review", FileDialogOf(Form.Reviewing->DialogRunner, [&] { Form.Reviewing->OpenClick(); }), "Открыть разбор"},
      {"report", FileDialogOf(Form.Reviewing->DialogRunner, [&] { Form.Reviewing->ReportClick(); }), "Отчёт"},
      {"view", FileDialogOf(Form.Saver.DialogRunner, [&] { Form.SaveViewClick(); }), "Сохранить вид"},
  };
  // A type by its extension as the Open dialog writes "TXT Файлы", every
  // file as it writes "Все файлы (*.*)", a review's files by their kind.
  const QRegularExpression spelling(QStringLiteral("^([A-Z]+ Файлы|Все файлы \\(\\*\\.\\*\\)|Файлы разбора)$"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.title != '\0') {
      EXPECT_EQ(c.shown.Title, QString::fromUtf8(c.title));
    }
    EXPECT_FALSE(c.shown.Types.isEmpty());
    for (const QString& type : c.shown.Types) EXPECT_TRUE(spelling.match(type).hasMatch()) << type.toStdString();
    EXPECT_TRUE(c.shown.ColumnsWhole);
  }
  EXPECT_EQ(cases[1].shown.Types, cases[0].shown.Types);
  EXPECT_TRUE(Recorder.Reports.empty());
}

}  // namespace
}  // namespace lenta::testing
