// The window on a desktop whose locale writes a decimal comma shows every
// number as it does under the C locale, pixel for pixel.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <ostream>

#include "FormFixture.h"
#include "tests/data/CommaLocale.h"

namespace lenta {
// Defined with the readout's and the measurement's tests.
void PrintTo(const Readout& r, std::ostream* out);
void PrintTo(const MeasurementText& t, std::ostream* out);
}  // namespace lenta

namespace lenta::testing {
namespace {

// Samples at 45, 46.8 and 48.6 km/h with auxiliary values 3.5, 4 and 4.25.
const QByteArray kRecording = "0#10#30#14#0#0#0\n12.5#10#30#15#1#2#3.5\n13#10#31#0#3#2#4\n13.5#10#31#1#5#1#4.25\n";

struct Shown {
  Readout Under;
  MeasurementText Between;
  QImage Window;
};

void Mouse(TForm1& form, QEvent::Type type, int x, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPointF at(x, 300);
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
  QMouseEvent event(type, at, form.Image1->mapToGlobal(at), button, held, modifiers);
  QCoreApplication::sendEvent(form.Image1, &event);
  QCoreApplication::processEvents();
}

// Opens the recording, sets marker A at column 0 and B at 30, and leaves the
// crosshair over column 30.
Shown Use(const QString& path) {
  TForm1 form;
  form.resize(1100, 760);
  form.OpenDialog1.Runner = [path](TOpenDialog& dialog, QWidget*) {
    dialog.FileName = path;
    return true;
  };
  form.Button1->click();
  EXPECT_TRUE(WaitForLoad(form));
  for (const auto& [x, modifiers] : {std::pair{0, Qt::NoModifier}, std::pair{30, Qt::ShiftModifier}}) {
    Mouse(form, QEvent::MouseButtonPress, x, modifiers);
    Mouse(form, QEvent::MouseButtonRelease, x, modifiers);
  }
  Mouse(form, QEvent::MouseMove, 30);
  return {form.ShownReadout(), form.ShownMeasurement(), form.grab().toImage()};
}

TEST_F(FormTest, NumbersAndPixelsAreTheSameUnderACommaLocale) {
  const QString path = WriteFile("run.txt", kRecording);
  const Shown plain = Use(path);
  EXPECT_EQ(plain.Under.Speed, "46.8");
  EXPECT_EQ(plain.Between, (MeasurementText{"0.750", "0:00:45", "45.9", "45.0", "46.8"}));

  CommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma here (ru_RU.UTF-8 could not be made)";
  const QLocale desktop;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  const Shown russian = Use(path);
  QLocale::setDefault(desktop);
  EXPECT_EQ(russian.Under, plain.Under);
  EXPECT_EQ(russian.Between, plain.Between);
  EXPECT_TRUE(russian.Window == plain.Window) << "the window's pixels differ";
}

}  // namespace
}  // namespace lenta::testing
