/*
 * Keeps the paths of opened recordings in the application's settings and lists them by file name,
 * each entry carrying its full path as item data, so that activating it can send that path out
 * through Chosen.
 */
#include "app/RecentRecordings.h"

#include <QFileInfo>
#include <QSettings>

namespace lenta {

RecentRecordings::RecentRecordings(QWidget* parent) : QComboBox(parent) {
  setPlaceholderText(QStringLiteral("История"));
  setToolTip(QStringLiteral("Недавние записи"));
  setFocusPolicy(Qt::StrongFocus);
  paths_ = QSettings().value(QString::fromLatin1(kSetting)).toStringList();
  while (paths_.size() > kKept) paths_.removeLast();
  Fill();
  connect(this, &QComboBox::activated, this, [this](int index) {
    const QString path = itemData(index).toString();
    // The drop-down names the recordings; it holds none chosen.
    setCurrentIndex(-1);
    if (!path.isEmpty()) emit Chosen(path);
  });
}

void RecentRecordings::Add(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // The path is made absolute first, so a file opened again by a relative path is found here and
  // moves to the front.
  paths_.removeAll(absolute);
  paths_.prepend(absolute);
  while (paths_.size() > kKept) paths_.removeLast();
  QSettings().setValue(QString::fromLatin1(kSetting), paths_);
  Fill();
}

void RecentRecordings::Fill() {
  clear();
  for (const QString& path : paths_) {
    addItem(QFileInfo(path).fileName(), path);
    setItemData(count() - 1, path, Qt::ToolTipRole);
  }
  setCurrentIndex(-1);
}

}  // namespace lenta
