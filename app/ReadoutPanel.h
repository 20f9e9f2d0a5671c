#pragma once
// The readout right of "Реальная лента": what the chart shows under the
// crosshair, in two columns of captions and values on three rows, in the
// order kilometre, time, speed, auxiliary value, indication code, step
// value.
#include <QWidget>
#include <array>
#include <cstddef>

#include "analysis/Readout.h"

class QLabel;

namespace lenta {

class ReadoutPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr size_t kFields = 6;

  // The panel, as large as its labels need, at the top left of parent.
  explicit ReadoutPanel(QWidget* parent = nullptr);

  void Show(const Readout& readout);
  // What the values show.
  Readout Shown() const;

  // The labels of field i: its caption and its value.
  QLabel* Caption(size_t i) const { return captions_[i]; }
  QLabel* Value(size_t i) const { return values_[i]; }

 private:
  std::array<QLabel*, kFields> captions_{};
  std::array<QLabel*, kFields> values_{};
};

}  // namespace lenta
