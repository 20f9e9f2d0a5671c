#pragma once
// The print's millimetres per kilometre in the preview's tool bar: a spin
// box that reads a point or a comma as the decimal separator whatever the
// desktop's language, and shows the value as the page headers write it.
#include <QDoubleSpinBox>
#include <QString>
#include <cstdint>
#include <optional>

namespace lenta {

class MmPerKmBox final : public QDoubleSpinBox {
  Q_OBJECT

 public:
  explicit MmPerKmBox(QWidget* parent = nullptr);

  QValidator::State validate(QString& input, int& pos) const override;
  double valueFromText(const QString& text) const override;
  QString textFromValue(double value) const override;
  // Leaves a text it cannot take as it is: the toolkit's own fixing drops
  // the locale's group separator, which may be the comma.
  void fixup(QString& input) const override;

  // The millimetres of a text of the field, with or without its suffix, in
  // hundredths; none unless it is a number of the field's range.
  static std::optional<int32_t> HundredthsOf(const QString& text);

 signals:
  // Enter or leaving the field with a text it cannot take: the number typed,
  // which the field has replaced by its value.
  void Refused(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Announces the text when the field cannot take it, once the field has
  // gone back to its value.
  void RefuseUnreadable(const QString& text);
};

}  // namespace lenta
