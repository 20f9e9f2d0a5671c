// The readout and the measurement panels: their captions, and that they
// show what they are given.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/MeasurePanel.h"
#include "app/ReadoutPanel.h"

namespace lenta::testing {
namespace {

TEST(PanelTest, TheReadoutShowsItsSixFieldsUnderTheirCaptions) {
  ReadoutPanel panel;
  const char* const captions[] = {"Километр:", "Время:", "Скорость (км/ч):", "Доп. значение:", "Показание:", "Ступень:"};
  // kFields sets the number of passes, so captions must hold at least that many strings; a seventh
  // field without a seventh caption would read past the array.
  for (size_t i = 0; i < ReadoutPanel::kFields; ++i) {
    EXPECT_EQ(panel.Caption(i)->text(), QString::fromUtf8(captions[i]));
  }
  EXPECT_EQ(panel.Shown(), EmptyReadout());
  const Readout shown{"12.345", "10:30:15", "45.0", "3.5", "1", "2"};
  panel.Show(shown);
  EXPECT_EQ(panel.Shown(), shown);
  EXPECT_EQ(panel.Value(1)->text(), QStringLiteral("10:30:15"));
  // Going back to the empty readout after real values proves that Show() overwrites old text,
  // which the check on a fresh panel cannot.
  panel.Show(EmptyReadout());
  EXPECT_EQ(panel.Value(0)->text(), QString::fromUtf8(kNoValue.data(), static_cast<qsizetype>(kNoValue.size())));
}

TEST(PanelTest, TheMeasurementShowsItsFiveFieldsUnderTheirCaptions) {
  MeasurePanel panel;
  const char* const captions[] = {"A–B, км", "Время", "Средняя, км/ч", "Мин., км/ч", "Макс., км/ч"};
  for (size_t i = 0; i < MeasurePanel::kFields; ++i) {
    EXPECT_EQ(panel.Caption(i)->text(), QString::fromUtf8(captions[i]));
    // Each value stands under its caption.
    EXPECT_EQ(panel.Value(i)->x(), panel.Caption(i)->x());
    // bottom() is the caption's last row, top + height - 1, so a greater y means the two labels do
    // not overlap. The panel has not been shown at this point, so its labels must already be in
    // place after construction.
    EXPECT_GT(panel.Value(i)->y(), panel.Caption(i)->geometry().bottom());
  }
  EXPECT_EQ(panel.Shown(), EmptyMeasurementText());
  const MeasurementText shown{"0.750", "0:00:45", "45.9", "45.0", "46.8"};
  panel.Show(shown);
  EXPECT_EQ(panel.Shown(), shown);
  EXPECT_EQ(panel.Value(2)->text(), QStringLiteral("45.9"));
}

}  // namespace
}  // namespace lenta::testing
