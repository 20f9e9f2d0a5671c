#include "app/TOpenDialog.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

namespace lenta {

namespace {

// A file dialog's size in average characters and text lines.
constexpr int kDialogColumnsChars = 150;
constexpr int kDialogRows = 40;

// One pattern of the filter as a toolkit wildcard: "*.*" becomes "*", and
// each ASCII letter a class of both its cases ("*.TXT" -> "*.[tT][xX][tT]").
QString QtPattern(const QString& pattern) {
  if (pattern == QStringLiteral("*.*")) return QStringLiteral("*");
  QString result;
  for (const QChar c : pattern) {
    if (c.isLetter() && c.unicode() < 128) {
      result += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace

QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList result;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      patterns += QtPattern(pattern.trimmed());
    }
    result += parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return result;
}

void SetUpWindowFileDialog(QFileDialog& dialog, const QString& title, const QString& filter) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (!title.isEmpty()) dialog.setWindowTitle(title);
  // Shows each entry by its text alone, as the filter names it.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(QtNameFilters(filter));
  dialog.setViewMode(QFileDialog::Detail);
  // The size, type and date as wide as they are written, the name the rest.
  if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column) {
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
  }
  // The name column a long name's room, the size, type and date theirs,
  // and the places list beside them; the rows of a folder of runs below.
  const QFontMetrics metrics(dialog.font());
  QSize size(kDialogColumnsChars * metrics.averageCharWidth(), kDialogRows * metrics.height());
  if (const QScreen* screen = dialog.screen()) size = size.boundedTo(screen->availableGeometry().size());
  dialog.resize(size.expandedTo(dialog.minimumSizeHint()));
}

void SetUpFileDialog(QFileDialog& dialog, const TOpenDialog& settings) {
  SetUpWindowFileDialog(dialog, settings.Title, settings.Filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name that does not exist is accepted; opening it then reports
  // "File not found".
  dialog.setFileMode(QFileDialog::AnyFile);
  const QStringList filters = dialog.nameFilters();
  if (settings.FilterIndex >= 1 && settings.FilterIndex <= filters.size()) {
    dialog.selectNameFilter(filters[settings.FilterIndex - 1]);
  }
  if (!settings.FileName.isEmpty()) dialog.selectFile(settings.FileName);
}

bool TOpenDialog::Execute(QWidget* parent) {
  if (Runner) return Runner(*this, parent);

  QFileDialog dialog(parent);
  SetUpFileDialog(dialog, *this);

  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  FileName = chosen.front();
  const QStringList filters = dialog.nameFilters();
  if (const qsizetype index = filters.indexOf(dialog.selectedNameFilter()); index >= 0) FilterIndex = static_cast<int>(index) + 1;
  return true;
}

}  // namespace lenta
