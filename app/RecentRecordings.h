#pragma once
// The recordings opened last, newest first, in a drop-down beside Open:
// choosing one opens it again. Kept in the settings between sessions.
#include <QComboBox>
#include <QString>
#include <QStringList>

namespace lenta {

class RecentRecordings final : public QComboBox {
  Q_OBJECT

 public:
  static constexpr int kKept = 10;
  static constexpr const char* kSetting = "Recent/Recordings";

  explicit RecentRecordings(QWidget* parent = nullptr);

  // A recording just opened goes first, once.
  void Add(const QString& path);
  QStringList Paths() const { return paths_; }

 signals:
  void Chosen(const QString& path);

 private:
  void Fill();

  QStringList paths_;
};

}  // namespace lenta
