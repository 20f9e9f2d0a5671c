#include "app/ReadoutPanel.h"

#include <QLabel>
#include <algorithm>
#include <string>

namespace lenta {

namespace {

// Two columns of captions and values on the rows of the window's labels
// left of the panel, 32 pixels apart.
constexpr int kWidth = 306;
constexpr int kRows[] = {0, 32, 64};
constexpr int kRowHeight = 13;
constexpr int kGap = 4;         // between a caption and its value
constexpr int kColumnGap = 10;  // between the two columns
// Room for the longest values of the first column ("5012.345", "10:30:15").
constexpr int kFirstValueWidth = 60;
constexpr int kRowsPerColumn = 3;

constexpr const char* kCaptions[ReadoutPanel::kFields] = {"Километр:",      "Время:",     "Скорость (км/ч):",
                                                          "Доп. значение:", "Показание:", "Ступень:"};

}  // namespace

ReadoutPanel::ReadoutPanel(QWidget* parent) : QWidget(parent) {
  const QString none = QString::fromUtf8(kNoValue.data(), static_cast<qsizetype>(kNoValue.size()));
  for (size_t i = 0; i < kFields; ++i) {
    captions_[i] = new QLabel(QString::fromUtf8(kCaptions[i]), this);
    values_[i] = new QLabel(none, this);
  }
  int left = 0;
  for (size_t first = 0; first < kFields; first += kRowsPerColumn) {
    int captionWidth = 0;
    for (size_t row = 0; row < kRowsPerColumn; ++row) {
      captionWidth = std::max(captionWidth, captions_[first + row]->sizeHint().width());
    }
    const int valueLeft = left + captionWidth + kGap;
    const int valueWidth = first == 0 ? kFirstValueWidth : kWidth - valueLeft;
    for (size_t row = 0; row < kRowsPerColumn; ++row) {
      QLabel* caption = captions_[first + row];
      QLabel* value = values_[first + row];
      caption->setGeometry(left, kRows[row], captionWidth, kRowHeight);
      value->setGeometry(valueLeft, kRows[row], valueWidth, kRowHeight);
      caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    left = valueLeft + valueWidth + kColumnGap;
  }
  setFixedSize(kWidth, kRows[kRowsPerColumn - 1] + kRowHeight);
}

void ReadoutPanel::Show(const Readout& readout) {
  const std::string* const texts[kFields] = {&readout.Km,  &readout.Time, &readout.Speed,
                                             &readout.Aux, &readout.Code, &readout.Step};
  for (size_t i = 0; i < kFields; ++i) {
    const QString value = QString::fromStdString(*texts[i]);
    // Labels that keep their text are not painted again.
    if (values_[i]->text() != value) values_[i]->setText(value);
  }
}

Readout ReadoutPanel::Shown() const {
  auto text = [this](size_t i) { return values_[i]->text().toStdString(); };
  return {text(0), text(1), text(2), text(3), text(4), text(5)};
}

}  // namespace lenta
