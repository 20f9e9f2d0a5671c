#include "app/MmPerKmBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

#include "print/PrintLayout.h"

namespace lenta {

namespace {

const QString& Suffix() {
  static const QString suffix = QStringLiteral(" мм/км");
  return suffix;
}

constexpr double kHundredths = 100;

// The number of a text of the field: without the suffix and the blanks
// around it.
QString NumberOf(const QString& text) {
  QString number = text;
  if (number.endsWith(Suffix())) number.chop(Suffix().size());
  return number.trimmed();
}

}  // namespace

MmPerKmBox::MmPerKmBox(QWidget* parent) : QDoubleSpinBox(parent) {
  setObjectName(QStringLiteral("mmPerKm"));
  setDecimals(2);
  setRange(kMinHundredthsPerKm / kHundredths, kMaxHundredthsPerKm / kHundredths);
  setSuffix(Suffix());
  // The preview is laid out anew once the value is complete, not at every
  // key.
  setKeyboardTracking(false);
}

std::optional<int32_t> MmPerKmBox::HundredthsOf(const QString& text) {
  const std::optional<int32_t> hundredths =
      ReadHundredthsPerKm(NumberOf(text).toStdString(), DecimalSeparator::PointOrComma);
  if (!hundredths || *hundredths < kMinHundredthsPerKm || *hundredths > kMaxHundredthsPerKm) return std::nullopt;
  return hundredths;
}

// Whatever is typed stays, so that a number can be written through texts
// that are none yet; Enter or leaving the field refuses what it cannot take.
QValidator::State MmPerKmBox::validate(QString& input, int&) const {
  return HundredthsOf(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

double MmPerKmBox::valueFromText(const QString& text) const {
  const std::optional<int32_t> hundredths = HundredthsOf(text);
  return hundredths ? *hundredths / kHundredths : value();
}

QString MmPerKmBox::textFromValue(double value) const {
  return QString::fromStdString(MmPerKmText(static_cast<int32_t>(std::lround(value * kHundredths))));
}

void MmPerKmBox::fixup(QString&) const {}

void MmPerKmBox::keyPressEvent(QKeyEvent* event) {
  const QString text = lineEdit()->text();
  QDoubleSpinBox::keyPressEvent(event);
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) RefuseUnreadable(text);
}

void MmPerKmBox::focusOutEvent(QFocusEvent* event) {
  const QString text = lineEdit()->text();
  QDoubleSpinBox::focusOutEvent(event);
  RefuseUnreadable(text);
}

void MmPerKmBox::RefuseUnreadable(const QString& text) {
  if (HundredthsOf(text)) return;
  // Told once the field and the focus have settled, outside the key or
  // focus event.
  QMetaObject::invokeMethod(
      this, [this, typed = NumberOf(text)] { emit Refused(typed); }, Qt::QueuedConnection);
}

}  // namespace lenta
