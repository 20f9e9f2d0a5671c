/*
 * Keeps the text apart from the bar's position, so it can change while the position stands still
 * or the range 0 to 0 makes the bar busy.
 */
#include "app/LoadProgressBar.h"

#include <algorithm>

#include "data/FixedText.h"

namespace lenta {

namespace {
// The bar counts in thousandths of the file.
constexpr int kBarSteps = 1000;
constexpr double kBytesPerMegabyte = 1e6;
}  // namespace

LoadProgressBar::LoadProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(true);
  setAlignment(Qt::AlignCenter);
  ShowBytes(0, 0);
}

void LoadProgressBar::ShowBytes(uint64_t read, uint64_t total) {
  shown_ = read;
  text_ = QString::fromStdString(FixedText(static_cast<double>(read) / kBytesPerMegabyte, 1) + " МБ");
  if (total == 0) {
    setRange(0, 0);
  } else {
    setRange(0, kBarSteps);
    // Multiplied before dividing, as whole numbers: 1500000 of 4000000 bytes gives 375; reading
    // past `total` stays at 1000.
    setValue(static_cast<int>(std::min(read, total) * kBarSteps / total));
  }
  // A new text alone, within the same thousandth, would not repaint the bar.
  update();
}

// Leaves shown_ alone, so BytesShown still gives the last count.
void LoadProgressBar::ShowBusy(const QString& what) {
  text_ = what;
  setRange(0, 0);
  update();
}

}  // namespace lenta
