#pragma once
// What lies between markers A and B, in the band below "Сдвиг сетки":
// captions on one row over their values, in the order distance, time,
// average, lowest and highest speed.
#include <QWidget>
#include <array>
#include <cstddef>

#include "analysis/Measure.h"

class QLabel;

namespace lenta {

class MeasurePanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr size_t kFields = 5;

  // The panel, as large as its labels need, at the top left of parent.
  explicit MeasurePanel(QWidget* parent = nullptr);

  void Show(const MeasurementText& measurement);
  // What the values show.
  MeasurementText Shown() const;

  // The labels of field i: its caption and its value.
  QLabel* Caption(size_t i) const { return captions_[i]; }
  QLabel* Value(size_t i) const { return values_[i]; }

 private:
  std::array<QLabel*, kFields> captions_{};
  std::array<QLabel*, kFields> values_{};
};

}  // namespace lenta
