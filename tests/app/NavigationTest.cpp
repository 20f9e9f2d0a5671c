// Moving along the run with the mouse, the wheel and the keys, the two
// markers with what lies between them, and the go-to edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <optional>
#include <ostream>

#include "FormFixture.h"
#include "analysis/Place.h"
#include "app/ReviewSession.h"
#include "data/ScrollRange.h"

namespace lenta {
void PrintTo(const MeasurementText& t, std::ostream* out) {
  *out << t.Distance << " | " << t.Time << " | " << t.Average << " | " << t.Lowest << " | " << t.Highest;
}
}  // namespace lenta

namespace lenta::testing {
namespace {

constexpr uint32_t kWhite = 0xFF000000u | clWhite;
constexpr uint32_t kBlue = 0xFF000000u | kMarkerAColor;
constexpr uint32_t kMagenta = 0xFF000000u | kMarkerBColor;
// A row that no trace crosses on the steady runs below.
constexpr int kPlainRow = 300;

// Three samples at columns 0, 30 and 31 (25 m/px): 10:30:15 at 45 km/h,
// 10:31:00 at 46.8 and 10:31:01 at 48.6.
const QByteArray kShortRecording = "0#10#30#14#0#0#0\n12.5#10#30#15#1#2#3.5\n13#10#31#0#3#2#4\n13.5#10#31#1#5#1#4.25\n";

class NavigationTest : public FormTest {
 protected:
  // 2000 s at 180 km/h from 10:00:00: 64.83 m a second, 129.6 km.
  void OpenLongRun() { Open(WriteFile("long.txt", SteadyRun(2000, 50))); }

  void Wheel(int x, QPoint angle, QPoint pixels = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(x, 200);
    QWheelEvent event(at, Form.Image1->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(Form.Image1, &event);
  }
  void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(x, y);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, Form.Image1->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      modifiers);
    QCoreApplication::sendEvent(Form.Image1, &event);
    // Moves reach the window once the events waiting before them are done.
    QCoreApplication::processEvents();
  }
  void Click(int x, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, x, kPlainRow, Qt::LeftButton, modifiers);
    Mouse(QEvent::MouseButtonRelease, x, kPlainRow, Qt::LeftButton, modifiers);
  }
  // The distance that column x shows at the moment.
  Extended DistanceAt(int x) const { return DistanceAtColumn(x, Form.CurrentView.ScrollOffset, Form.CurrentView.Scale); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(Form.Image1, key, modifiers); }
  void GoTo(const char* text) {
    Form.Edit3->setText(QString::fromUtf8(text));
    QTest::keyClick(Form.Edit3, Qt::Key_Return);
  }
};

TEST_F(NavigationTest, TheBandHoldsTheGoToEditAndTheMeasurement) {
  EXPECT_EQ(Form.Label17->text(), QStringLiteral("Перейти:"));
  std::vector<QWidget*> band = {Form.Label17, Form.Edit3};
  for (size_t i = 0; i < MeasurePanel::kFields; ++i) {
    band.push_back(Form.MarkerMeasure->Caption(i));
    band.push_back(Form.MarkerMeasure->Value(i));
  }
  // A widget's place in the window.
  auto placeOf = [this](const QWidget* widget) { return QRect(widget->mapTo(&Form, QPoint(0, 0)), widget->size()); };
  for (QWidget* widget : band) {
    SCOPED_TRACE(widget->property("text").toString().toStdString());
    const QRect place = placeOf(widget);
    EXPECT_GE(place.left(), 288);
    EXPECT_LE(place.right(), 680);
    EXPECT_GE(place.top(), 664);
    EXPECT_LE(place.bottom(), 720);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
    for (QWidget* other : band) {
      if (other == widget) continue;
      EXPECT_FALSE(place.intersects(placeOf(other))) << other->property("text").toString().toStdString();
    }
  }
  EXPECT_EQ(Form.ShownMeasurement(), EmptyMeasurementText());
  // The chart and the go-to edit take the focus by a click and by Tab.
  EXPECT_EQ(Form.Image1->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(Form.Edit3->focusPolicy(), Qt::StrongFocus);
}

TEST_F(NavigationTest, TheWheelScrollsAHundredPixelsANotchThroughTheScrollBar) {
  OpenLongRun();
  Form.ScrollBar1->setValue(1000);
  struct Turn {
    QPoint angle, pixels;
    int position;
  };
  const Turn turns[] = {
      {{0, -120}, {}, 1100},  // towards the user: on along the run
      {{0, 120}, {}, 1000},   {{0, -240}, {}, 1200},
      // A high-resolution wheel moves in proportion, and its turns add up.
      {{0, -60}, {}, 1250},   {{0, -30}, {}, 1275}, {{0, -1}, {}, 1275}, {{0, -1}, {}, 1276},
      // Touchpads give pixels, taken as they come.
      {{0, -120}, {0, -7}, 1283}, {{0, 0}, {13, 0}, 1270},
  };
  for (const Turn& turn : turns) {
    Drawn.clear();
    Wheel(300, turn.angle, turn.pixels);
    EXPECT_EQ(Form.ScrollBar1->value(), turn.position);
    EXPECT_EQ(Form.CurrentView.ScrollOffset, -turn.position);
  }
  EXPECT_EQ(Drawn, std::vector<int32_t>{-1270});
  // The crosshair stays at the pointer over the scrolled chart.
  EXPECT_EQ(Pixel(300, 5), kWhite);
  EXPECT_EQ(Pixel(5, 200), kWhite);
  EXPECT_NE(Form.ShownReadout(), EmptyReadout());
  // At the ends the scroll bar holds the position.
  Form.ScrollBar1->setValue(-5);
  Wheel(300, {0, 120});
  EXPECT_EQ(Form.ScrollBar1->value(), -10);
  Wheel(300, {0, 120});
  EXPECT_EQ(Form.ScrollBar1->value(), -10);
}

TEST_F(NavigationTest, CtrlWheelZoomsThroughTheStepsKeepingThePlaceUnderTheMouse) {
  OpenLongRun();
  Form.Edit2->setText("12.3");
  Form.Button2->click();
  Form.ScrollBar1->setValue(1000);
  struct Zoom {
    int notches;  // away from the user: in
    int32_t scale;
  };
  const Zoom zooms[] = {{1, 10}, {1, 5}, {-1, 10}, {-2, 50}, {-1, 100}, {3, 10}};
  for (const Zoom& zoom : zooms) {
    SCOPED_TRACE(zoom.scale);
    const int x = 300;
    const Extended before = DistanceAt(x);
    Drawn.clear();
    Wheel(x, {0, 120 * zoom.notches}, {}, Qt::ControlModifier);
    EXPECT_EQ(Form.Edit1->text(), QString::number(zoom.scale));
    EXPECT_EQ(Form.CurrentView.Scale, zoom.scale);
    EXPECT_LE(std::fabs(static_cast<double>(DistanceAt(x) - before)), zoom.scale / 2.0);
    EXPECT_EQ(Form.ScrollBar1->maximum(), ScrollRangeMax(Form.CurrentRun->LastDistance(), zoom.scale, 985));
    EXPECT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(Pixel(x, 5), kWhite);
  }
  // The grid phase of the new scale is the one a second Refresh gives.
  const float phase = Form.CurrentView.GridShift;
  Form.Button2->click();
  EXPECT_EQ(Form.CurrentView.GridShift, phase);
  EXPECT_EQ(phase, 30.0f);  // 12.3 km at 10 m/px: 1230 mod 100
}

TEST_F(NavigationTest, ZoomStopsAtTheEndsAndHoldsTheOffsetToTheScrollRange) {
  OpenLongRun();
  // From a typed scale between the steps to the next step.
  Form.Edit1->setText("30");
  Form.Image1MouseMove(10, 10);
  Wheel(100, {0, 120}, {}, Qt::ControlModifier);
  EXPECT_EQ(Form.CurrentView.Scale, 25);
  // Near the start of the run, zooming out would put the start beyond 10
  // pixels in: the scroll bar holds it at its minimum.
  Form.ScrollBar1->setValue(-10);
  Wheel(900, {0, -120}, {}, Qt::ControlModifier);
  EXPECT_EQ(Form.CurrentView.Scale, 50);
  EXPECT_EQ(Form.ScrollBar1->value(), -10);
  for (int i = 0; i < 10; ++i) Wheel(500, {0, -120}, {}, Qt::ControlModifier);
  EXPECT_EQ(Form.CurrentView.Scale, 1000);
  Drawn.clear();
  Wheel(500, {0, -120}, {}, Qt::ControlModifier);
  EXPECT_EQ(Form.CurrentView.Scale, 1000);
  EXPECT_TRUE(Drawn.empty());
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(NavigationTest, DraggingPullsTheRunAlongWithTheMouse) {
  OpenLongRun();
  Form.ScrollBar1->setValue(1000);
  Mouse(QEvent::MouseButtonPress, 400, kPlainRow);
  Drawn.clear();
  Mouse(QEvent::MouseMove, 440, kPlainRow);
  EXPECT_EQ(Form.CurrentView.ScrollOffset, -1000 + 40);
  EXPECT_EQ(Drawn.size(), 1u);
  EXPECT_EQ(Pixel(440, 5), kWhite);  // the crosshair follows the mouse
  Mouse(QEvent::MouseMove, 380, 250);
  EXPECT_EQ(Form.CurrentView.ScrollOffset, -1000 - 20);
  Mouse(QEvent::MouseButtonRelease, 380, 250);
  EXPECT_EQ(Form.ScrollBar1->value(), 1020);
  EXPECT_FALSE(Form.MarkerA());
  // With the button up the mouse only moves the crosshair.
  Mouse(QEvent::MouseMove, 500, 250);
  EXPECT_EQ(Form.ScrollBar1->value(), 1020);
  // A press that moves no more than 3 pixels is a click.
  Mouse(QEvent::MouseButtonPress, 400, kPlainRow);
  Mouse(QEvent::MouseMove, 403, kPlainRow + 3);
  Mouse(QEvent::MouseButtonRelease, 403, kPlainRow + 3);
  EXPECT_EQ(Form.ScrollBar1->value(), 1020);
  ASSERT_TRUE(Form.MarkerA());
  EXPECT_EQ(*Form.MarkerA(), DistanceAt(400));
  // A release lost to another window ends the drag: the next move without
  // the button only moves the crosshair.
  Mouse(QEvent::MouseButtonPress, 400, kPlainRow);
  Mouse(QEvent::MouseMove, 450, kPlainRow);
  ASSERT_EQ(Form.ScrollBar1->value(), 970);
  {
    const QPointF at(300, kPlainRow);
    QMouseEvent move(QEvent::MouseMove, at, Form.Image1->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form.Image1, &move);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(Form.ScrollBar1->value(), 970);
  Mouse(QEvent::MouseButtonRelease, 300, kPlainRow);
  EXPECT_EQ(*Form.MarkerA(), DistanceAt(400) + 50 * 25);
  Form.ScrollBar1->setValue(1020);
  // The right button neither drags nor marks.
  Mouse(QEvent::MouseButtonPress, 100, kPlainRow, Qt::RightButton);
  Mouse(QEvent::MouseMove, 200, kPlainRow);
  Mouse(QEvent::MouseButtonRelease, 200, kPlainRow, Qt::RightButton);
  EXPECT_EQ(Form.ScrollBar1->value(), 1020);
  EXPECT_EQ(*Form.MarkerA(), DistanceAt(400));
}

TEST_F(NavigationTest, KeysOnTheChartMoveAndZoom) {
  OpenLongRun();
  Form.ScrollBar1->setValue(1000);
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int position;
  };
  const Step steps[] = {{Qt::Key_Right, Qt::ControlModifier, 1001}, {Qt::Key_Left, Qt::ControlModifier, 1000},
                        {Qt::Key_PageDown, Qt::NoModifier, 1886},    {Qt::Key_PageUp, Qt::NoModifier, 1000},
                        {Qt::Key_Home, Qt::NoModifier, -10},         {Qt::Key_PageUp, Qt::NoModifier, -10},
                        {Qt::Key_End, Qt::NoModifier, Form.ScrollBar1->maximum()}};
  for (const Step& step : steps) {
    Key(step.key, step.modifiers);
    EXPECT_EQ(Form.ScrollBar1->value(), step.position) << QTest::toString(step.key);
    EXPECT_EQ(Form.CurrentView.ScrollOffset, -step.position);
  }
  // + and - zoom around the middle column.
  Form.ScrollBar1->setValue(1000);
  const Extended middle = DistanceAt(492);
  Key(Qt::Key_Plus);
  EXPECT_EQ(Form.CurrentView.Scale, 10);
  EXPECT_LE(std::fabs(static_cast<double>(DistanceAt(492) - middle)), 5.0);
  Key(Qt::Key_Minus);
  Key(Qt::Key_Minus);
  EXPECT_EQ(Form.Edit1->text(), QStringLiteral("50"));
  EXPECT_LE(std::fabs(static_cast<double>(DistanceAt(492) - middle)), 25.0);
  // Keys the chart does not use go on to the window.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
  QCoreApplication::sendEvent(Form.Image1, &tab);
  EXPECT_FALSE(tab.isAccepted());
}

// The markers without the mouse: Ctrl+G, a kilometre for A, Tab past
// "Разбор" to the chart, arrows and B for marker B.
TEST_F(NavigationTest, TheKeyboardAloneSetsBothMarkers) {
  OpenLongRun();
  Form.show();
  Form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  Form.Button1->setFocus();
  QTest::keyClick(Form.focusWidget(), Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(Form.focusWidget(), Form.Edit3);
  QTest::keyClicks(Form.Edit3, "50");
  QTest::keyClick(Form.Edit3, Qt::Key_Return);
  EXPECT_EQ(Form.MarkerA(), 50'000);
  QTest::keyClick(Form.Edit3, Qt::Key_Tab);
  QTest::keyClick(Form.focusWidget(), Qt::Key_Tab);  // past "Разбор"
  ASSERT_EQ(Form.focusWidget(), Form.Image1);
  // Kilometre 50 stands at the middle column, where the crosshair starts.
  for (int i = 0; i < 40; ++i) Key(Qt::Key_Right);
  EXPECT_EQ(Form.ShownReadout().Km, "51.000");
  Key(Qt::Key_B);
  EXPECT_EQ(Form.MarkerB(), 51'000);
  EXPECT_EQ(Form.ShownMeasurement().Distance, "1.000");
  EXPECT_EQ(Pixel(532, kPlainRow), kWhite);  // the crosshair over marker B
  EXPECT_TRUE(Recorder.Reports.empty());
}

// While the keys are the chart's, a frame of black and white dots lies
// along the edges of the part that shows; the chart's own pixels, which a
// saved view and a print take, never hold it.
TEST_F(NavigationTest, TheChartShowsAFrameWhileItHasTheKeys) {
  OpenLongRun();
  Form.show();
  Form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  const std::vector<uint32_t> drawn = Picture().Pixels;
  // The scroll bar covers the bitmap's bottom row.
  const int shownHeight = Form.ScrollBar1->y() - Form.Image1->y();
  const int width = Form.Image1->width();
  auto onFrame = [&](int x, int y) { return x < 2 || y < 2 || x >= width - 2 || (y >= shownHeight - 2 && y < shownHeight); };
  for (const bool focused : {true, false, true}) {
    SCOPED_TRACE(focused);
    (focused ? static_cast<QWidget*>(Form.Image1) : Form.Button1)->setFocus();
    ASSERT_EQ(Form.Image1->hasFocus(), focused);
    const QImage shown = Form.Image1->grab().toImage();
    ASSERT_EQ(shown.size(), Form.Image1->size());
    int black = 0, white = 0, changed = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t pixel = shown.pixel(x, y) & 0xFFFFFFu;
        if (!focused || !onFrame(x, y)) {
          changed += pixel != (Pixel(x, y) & 0xFFFFFFu);
          continue;
        }
        black += pixel == clBlack;
        white += pixel == clWhite;
      }
    }
    EXPECT_EQ(changed, 0);
    if (focused) {
      const int frame = 2 * 2 * (width + shownHeight) - 16;
      EXPECT_EQ(black + white, frame);
      EXPECT_EQ(black, frame / 2);
    }
    EXPECT_EQ(Picture().Pixels, drawn);
  }
}

// Shift+F10 opens the chart's context menu as the Menu key does, at the
// crosshair: "Замечание здесь..." marks the crosshair's place.
TEST_F(NavigationTest, ShiftF10OpensTheChartsMenuAtTheCrosshairAsTheMenuKey) {
  OpenLongRun();
  Form.show();
  Form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  Form.Image1->setFocus();
  Form.Reviewing->AskRemarkText = [](const QString&) { return std::optional<QString>(QStringLiteral("стрелка")); };
  const int crosshair = Form.Image1->width() / 2 + 10;
  for (int i = 0; i < 10; ++i) Key(Qt::Key_Right);
  struct Case {
    const char* name;
    std::function<void()> press;
  };
  const Case cases[] = {
      {"Shift+F10", [&] { Key(Qt::Key_F10, Qt::ShiftModifier); }},
      // What the toolkit sends the widget with the keys for the Menu key.
      {"Menu key", [&] {
         const QWidget* chart = Form.Image1;
         const QPoint at = chart->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
         QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, Form.Image1->mapToGlobal(at));
         QCoreApplication::sendEvent(Form.Image1, &menu);
       }}};
  size_t remarks = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList items;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions()) {
        items << action->text();
        if (action->text() == QStringLiteral("Замечание здесь...")) action->trigger();
      }
      menu->close();
    });
    c.press();
    QApplication::processEvents();
    EXPECT_TRUE(items.contains(QStringLiteral("Отчёт..."))) << items.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(Form.Reviewing->Current().Remarks.size(), ++remarks);
    EXPECT_EQ(Form.Reviewing->Current().Remarks.back().Metres, DistanceAt(crosshair));
  }
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(NavigationTest, ClicksSetTheMarkersAndTheLabelsShowWhatLiesBetween) {
  Open(WriteFile("run.txt", kShortRecording));
  Click(0);
  EXPECT_EQ(Form.MarkerA(), 0);
  EXPECT_FALSE(Form.MarkerB());
  EXPECT_EQ(Form.ShownMeasurement(), EmptyMeasurementText());
  Click(30, Qt::ShiftModifier);
  EXPECT_EQ(Form.MarkerB(), 750);
  EXPECT_EQ(Form.ShownMeasurement(), (MeasurementText{"0.750", "0:00:45", "45.9", "45.0", "46.8"}));

  // The markers are painted over the chart, the crosshair over them.
  Form.Image1MouseMove(600, 400);
  EXPECT_EQ(Pixel(0, kPlainRow), kBlue);
  EXPECT_EQ(Pixel(30, kPlainRow), kMagenta);
  EXPECT_EQ(Pixel(0, 400), kWhite);
  // Their letters stand at the top right of the lines, in a cell of the
  // chart's background: the A's apex, the B's top bar.
  EXPECT_EQ(Pixel(3, 2), kBlue);
  EXPECT_EQ(Pixel(2, 2), 0xFF000000u | clSilver);
  EXPECT_EQ(Pixel(32, 2), kMagenta);
  EXPECT_EQ(Pixel(36, 2), 0xFF000000u | clSilver);

  // A new click moves A; the labels follow.
  Click(31);
  EXPECT_EQ(Form.ShownMeasurement(), (MeasurementText{"0.025", "0:00:01", "47.7", "46.8", "48.6"}));
  EXPECT_EQ(Pixel(31, kPlainRow), kWhite);  // the crosshair at the click
  Form.Image1MouseMove(600, 400);
  EXPECT_EQ(Pixel(31, kPlainRow), kBlue);
  EXPECT_NE(Pixel(0, kPlainRow), kBlue);

  // Escape clears both.
  Drawn.clear();
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Form.MarkerA());
  EXPECT_FALSE(Form.MarkerB());
  EXPECT_EQ(Form.ShownMeasurement(), EmptyMeasurementText());
  EXPECT_EQ(Drawn.size(), 1u);
  EXPECT_NE(Pixel(31, kPlainRow), kBlue);
  EXPECT_NE(Pixel(30, kPlainRow), kMagenta);
}

TEST_F(NavigationTest, MarkersKeepTheirPlaceWhileTheViewMovesAndGoWithTheRun) {
  OpenLongRun();
  Form.ScrollBar1->setValue(1000);
  Click(400);
  Click(600, Qt::ShiftModifier);
  const Extended a = *Form.MarkerA();
  const Extended b = *Form.MarkerB();
  EXPECT_EQ(Form.ShownMeasurement().Distance, "5.000");  // 200 px at 25 m/px
  Form.ScrollBar1->setValue(1100);
  EXPECT_EQ(Pixel(300, kPlainRow), kBlue);
  EXPECT_EQ(Pixel(500, kPlainRow), kMagenta);
  Key(Qt::Key_Plus);
  EXPECT_EQ(*Form.MarkerA(), a);
  EXPECT_EQ(*Form.MarkerB(), b);
  // At 10 m/px around the middle column A stands at 12, B at 512.
  EXPECT_EQ(Form.CurrentView.ScrollOffset + *ColumnOf(a, 10), 12);
  EXPECT_EQ(Pixel(12, kPlainRow), kBlue);
  EXPECT_EQ(Pixel(512, kPlainRow), kMagenta);
  EXPECT_EQ(Form.ShownMeasurement().Distance, "5.000");
  // A load that fails leaves them; a new run clears them.
  Open(WriteFile("bad.txt", "0#10#30#14#0#0#0\n1#z#30#15#0#0#0\n"));
  EXPECT_EQ(Form.MarkerA(), a);
  Open(WriteFile("run.txt", kShortRecording));
  EXPECT_FALSE(Form.MarkerA());
  EXPECT_EQ(Form.ShownMeasurement(), EmptyMeasurementText());
}

TEST_F(NavigationTest, GoToPutsAKilometreOrATimeAtTheMiddleAndSetsMarkerA) {
  OpenLongRun();
  GoTo("50");
  EXPECT_TRUE(Recorder.Reports.empty());
  // Kilometre 50 is 2000 px from the start at 25 m/px.
  EXPECT_EQ(Form.MarkerA(), 50'000);
  EXPECT_EQ(Form.ScrollBar1->value(), 2000 - 492);
  EXPECT_EQ(Pixel(492, kPlainRow), kBlue);
  Form.Image1MouseMove(492, 500);
  EXPECT_EQ(Form.ShownReadout().Km, "50.000");

  // Sample 1200 is the one at 10:20:00.
  GoTo(" 10:20 ");
  const float distance = Form.CurrentRun->Samples[1200].Distance;
  EXPECT_EQ(Form.MarkerA(), distance);
  EXPECT_EQ(Form.ScrollBar1->value(), *ColumnOf(distance, 25) - 492);
  GoTo("10:20:01");
  EXPECT_EQ(Form.MarkerA(), Form.CurrentRun->Samples[1201].Distance);

  // Near the start the scroll bar holds the position at its minimum. A
  // comma is a decimal separator as well as the point.
  for (const char* text : {"0.1", "0,1"}) {
    GoTo("50");
    GoTo(text);
    EXPECT_EQ(Form.ScrollBar1->value(), -10) << text;
    EXPECT_EQ(Form.MarkerA(), 100) << text;
  }
  GoTo("12,5");
  EXPECT_EQ(Form.MarkerA(), 12'500);
  EXPECT_TRUE(Recorder.Reports.empty());
}

// The kilometre table holds 5001 lines, 5000 km; a kilometre of a longer
// run past the last line is named as such, with the last line's label.
TEST_F(NavigationTest, GoToPastTheGridsLastLineSaysWhereTheGridEnds) {
  // 2500 s at 7200 km/h: 6483 km.
  Open(WriteFile("far.txt", SteadyRun(2500, 2000)));
  struct Case {
    const char* start;
    bool up;
    const char* past;    // in the run, past the last line
    const char* beyond;  // past the end of the run too
    const char* within;  // 4000 km along the run
    const char* message;
    const char* range;  // the run's, as the grid labels it
  };
  const Case cases[] = {
      {"100", true, "5200", "7000", "4100", "Километр 5200 лежит за концом сетки: сетка кончается на км 5100.",
       "Запись идёт от км 100.000 дальше конца сетки (км 5100), 10:00:01 – 10:41:40"},
      {"0", false, "-5100,5", "-7000", "-4000", "Километр -5100,5 лежит за концом сетки: сетка кончается на км -5000.",
       "Запись идёт от км 0.000 дальше конца сетки (км -5000), 10:00:01 – 10:41:40"},
  };
  for (const Case& c : cases) {
    Form.Edit2->setText(QString::fromLatin1(c.start));
    (c.up ? Form.RadioButton1 : Form.RadioButton2)->setChecked(true);
    Form.Button2->click();
    Recorder.Reports.clear();
    GoTo(c.past);
    ASSERT_EQ(Recorder.Reports.size(), 1u) << c.past;
    EXPECT_EQ(Recorder.Reports.back().Message.toStdString(), c.message);
    GoTo(c.beyond);
    ASSERT_EQ(Recorder.Reports.size(), 2u) << c.beyond;
    EXPECT_EQ(Recorder.Reports.back().Message.toStdString(),
              std::string("Километр ") + c.beyond + " лежит вне записи. " + c.range + ".");
    GoTo(c.within);
    EXPECT_EQ(Recorder.Reports.size(), 2u);
    EXPECT_EQ(Form.MarkerA(), 4'000'000);
  }
}

TEST_F(NavigationTest, GoToReportsWhatItCannotReachAndChangesNothing) {
  OpenLongRun();
  GoTo("50");
  const int position = Form.ScrollBar1->value();
  const std::vector<uint32_t> picture = Picture().Pixels;
  Drawn.clear();
  // A place the run does not reach is refused with the run's range, as the
  // grid labels it: the run ends 129.63 km on, in column 5185.
  const std::pair<const char*, const char*> cases[] = {
      {"500", "Километр 500 лежит вне записи. Запись идёт от км 0.000 до км 129.625, 10:00:01 – 10:33:20."},
      {"-1", "Километр -1 лежит вне записи. Запись идёт от км 0.000 до км 129.625, 10:00:01 – 10:33:20."},
      // The run starts at 10:00:01, so 9:00 is the next day's.
      {"9:00", "Запись не доходит до времени 9:00. Запись идёт от км 0.000 до км 129.625, 10:00:01 – 10:33:20."},
      {"10:40", "Запись не доходит до времени 10:40. Запись идёт от км 0.000 до км 129.625, 10:00:01 – 10:33:20."},
      {"1,2.5", "«1,2.5» — не километр и не время суток; например: 123.4, 123,4, 10:35 или 10:35:20."},
      {"25:00", "«25:00» — не километр и не время суток; например: 123.4, 123,4, 10:35 или 10:35:20."},
  };
  for (const auto& [text, message] : cases) {
    GoTo(text);
    ASSERT_FALSE(Recorder.Reports.empty()) << text;
    EXPECT_EQ(Recorder.Reports.back().Message.toStdString(), message);
    // The text stays for correction.
    EXPECT_EQ(Form.Edit3->text(), QString::fromUtf8(text));
  }
  EXPECT_EQ(Recorder.Reports.size(), std::size(cases));
  EXPECT_EQ(Form.ScrollBar1->value(), position);
  EXPECT_EQ(Form.MarkerA(), 50'000);
  EXPECT_EQ(Picture().Pixels, picture);
  EXPECT_TRUE(Drawn.empty());
}

TEST_F(NavigationTest, GoToAtScaleZeroIsRefusedInTheWindowsWordsAndChangesNothing) {
  OpenLongRun();
  GoTo("50");
  const int position = Form.ScrollBar1->value();
  const std::string refused = "При масштабе 0 м/пикс перейти некуда: задайте масштаб по X больше нуля.";
  // Typed into the scale edit and not yet drawn, then stored by a redraw
  // that failed on it, then typed over again with no redraw since.
  Form.Edit1->setText(QStringLiteral("0"));
  GoTo("60");
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(Recorder.Reports.back().Message.toStdString(), refused);
  Form.Image1->PointerMoved(100, 100);
  ASSERT_EQ(Form.CurrentView.Scale, 0);
  Recorder.Reports.clear();
  Drawn.clear();
  for (const char* scale : {"0", "25"}) {
    Form.Edit1->setText(QString::fromUtf8(scale));
    GoTo("60");
    ASSERT_FALSE(Recorder.Reports.empty()) << scale;
    EXPECT_EQ(Recorder.Reports.back().Message.toStdString(), refused) << scale;
  }
  EXPECT_EQ(Recorder.Reports.size(), 2u);
  EXPECT_EQ(Form.ScrollBar1->value(), position);
  EXPECT_EQ(Form.MarkerA(), 50'000);
  EXPECT_TRUE(Drawn.empty());
}

}  // namespace
}  // namespace lenta::testing
