/*
 * Checks how a filter string of text and pattern pairs becomes a file dialog's type list and the
 * toolkit's name filters, and which file names those filters accept. Both tests start from
 * kFilter, one through a dialog filled by SetUpFileDialog, the other through QtNameFilters.
 */
#include "app/TOpenDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QRegularExpression>

namespace lenta {
namespace {

const char* const kFilter = "Все файлы (*.*)|*.*|TXT Файлы|*.TXT";

TEST(TOpenDialogTest, ShowsTheFilterEntriesByTheirTextWithTheSecondSelected) {
  TOpenDialog settings;
  settings.Filter = QString::fromUtf8(kFilter);
  // Counts from 1, so 2 comes out as row 1 of the combo box.
  settings.FilterIndex = 2;
  QFileDialog dialog;
  SetUpFileDialog(dialog, settings);
  const QComboBox* types = dialog.findChild<QComboBox*>("fileTypeCombo");
  ASSERT_NE(types, nullptr);
  ASSERT_EQ(types->count(), 2);
  EXPECT_EQ(types->itemText(0), QStringLiteral("Все файлы (*.*)"));
  EXPECT_EQ(types->itemText(1), QStringLiteral("TXT Файлы"));
  EXPECT_EQ(types->currentIndex(), 1);
}

// Whether any pattern of a toolkit name filter matches a file name, as the
// dialog matches them.
bool Matches(const QString& nameFilter, const QString& fileName) {
  // The last '(' counts, as the text may hold brackets of its own: "T (a) (*.x *.y)" gives "*.x
  // *.y".
  const QString patterns = nameFilter.mid(nameFilter.lastIndexOf('(') + 1).chopped(1);
  for (const QString& pattern : patterns.split(' ', Qt::SkipEmptyParts)) {
    // The expression is anchored and heeds case, so "*.txt" alone would take neither "RUN.TXT" nor
    // "run.txt.bak".
    if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(fileName).hasMatch()) {
      return true;
    }
  }
  return false;
}

TEST(TOpenDialogTest, PatternsMatchAsOnTheOriginalPlatform) {
  const QStringList filters = QtNameFilters(QString::fromUtf8(kFilter));
  ASSERT_EQ(filters.size(), 2);
  struct Case {
    const char* name;
    bool all, txt;
  };
  // README has no dot, yet the first filter must take it.
  const Case cases[] = {{"run.txt", true, true}, {"RUN.TXT", true, true}, {"Run.Txt", true, true},
                        {"README", true, false}, {"run.txt.bak", true, false}, {"run.csv", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Matches(filters[0], c.name), c.all);
    EXPECT_EQ(Matches(filters[1], c.name), c.txt);
  }
}

}  // namespace
}  // namespace lenta
