#pragma once
// The bar that shows how much of a recording a load has read: the share of
// a file whose size is known, a busy bar for a stream, and the megabytes
// read as its text either way; or a busy bar naming other work.
#include <QProgressBar>
#include <QString>
#include <cstdint>

namespace lenta {

class LoadProgressBar final : public QProgressBar {
  Q_OBJECT

 public:
  explicit LoadProgressBar(QWidget* parent = nullptr);

  // `total` is 0 when the size is not known.
  void ShowBytes(uint64_t read, uint64_t total);
  uint64_t BytesShown() const { return shown_; }
  // A busy bar that names the work going on.
  void ShowBusy(const QString& what);
  // The megabytes read, shown on a busy bar too, where the toolkit's own
  // text would be empty.
  QString text() const override { return text_; }

 private:
  uint64_t shown_ = 0;
  QString text_;
};

}  // namespace lenta
