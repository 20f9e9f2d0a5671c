/*
 * Builds five columns, each a caption over its value, and moves texts between a MeasurementText
 * and the value labels. The constructor fixes the size of every column, so Show changes only
 * texts. The caption table, the widest values, Show and Shown rely on one field order and have to
 * change together.
 */
#include "app/MeasurePanel.h"

#include <QLabel>
#include <algorithm>
#include <string>

#include "analysis/Readout.h"

namespace lenta {

namespace {

constexpr int kValueTop = 16;  // the values' row, below the captions'
constexpr int kRowHeight = 13;
constexpr int kColumnGap = 10;

constexpr const char* kCaptions[MeasurePanel::kFields] = {"A–B, км", "Время", "Средняя, км/ч", "Мин., км/ч",
                                                          "Макс., км/ч"};
// The widest values a column shows in practice.
constexpr const char* kWidestValues[MeasurePanel::kFields] = {"5000.000", "23:59:59", "1000.0", "1000.0", "1000.0"};

}  // namespace

MeasurePanel::MeasurePanel(QWidget* parent) : QWidget(parent) {
  const QString none = QString::fromUtf8(kNoValue.data(), static_cast<qsizetype>(kNoValue.size()));
  int left = 0;
  for (size_t i = 0; i < kFields; ++i) {
    captions_[i] = new QLabel(QString::fromUtf8(kCaptions[i]), this);
    values_[i] = new QLabel(none, this);
    // Measured in the label's own font, so that the widest value fits even where the caption is
    // narrower, and later values never move the next column.
    const int width = std::max(captions_[i]->sizeHint().width(),
                               values_[i]->fontMetrics().horizontalAdvance(QString::fromLatin1(kWidestValues[i])));
    captions_[i]->setGeometry(left, 0, width, kRowHeight);
    values_[i]->setGeometry(left, kValueTop, width, kRowHeight);
    captions_[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    values_[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    left += width + kColumnGap;
  }
  // The loop adds a gap after the last column too, so one is taken off; the height is 16 + 13 =
  // 29.
  setFixedSize(left - kColumnGap, kValueTop + kRowHeight);
}

void MeasurePanel::Show(const MeasurementText& measurement) {
  const std::string* const texts[kFields] = {&measurement.Distance, &measurement.Time, &measurement.Average,
                                             &measurement.Lowest, &measurement.Highest};
  for (size_t i = 0; i < kFields; ++i) {
    const QString value = QString::fromStdString(*texts[i]);
    // An unchanged text is not set again, which spares the label a repaint.
    if (values_[i]->text() != value) values_[i]->setText(value);
  }
}

MeasurementText MeasurePanel::Shown() const {
  auto text = [this](size_t i) { return values_[i]->text().toStdString(); };
  return {text(0), text(1), text(2), text(3), text(4)};
}

}  // namespace lenta
