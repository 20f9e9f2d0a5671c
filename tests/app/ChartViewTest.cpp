// The chart on its own: the view within its scroll range, the scroll bar
// that mirrors it, and the gestures and keys, with the window's part
// (the redraw, the readout, the zoom) recorded.
#include "app/ChartView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QKeyEvent>
#include <QWheelEvent>
#include <optional>
#include <vector>

#include "analysis/Place.h"
#include "app/ErrorReporter.h"
#include "chart/Colors.h"
#include "data/Error.h"

namespace lenta::testing {
namespace {

class ChartViewTest : public ::testing::Test {
 protected:
  ChartViewTest() {
    Chart.setGeometry(0, 0, 985, 601);
    Chart.CurrentView().Scale = 25;
    Chart.SetScrollMinimum(-10);
    Chart.SetScrollMaximum(5000);
    Chart.MirrorTo(&Bar);
    QObject::connect(&Bar, &QScrollBar::valueChanged, [this] { ++BarChanges; });
    Chart.Redraw = [this] {
      Drawn.push_back(Chart.CurrentView().ScrollOffset);
      Chart.RedrawBegins();
      Chart.Canvas().SetBrushColor(clSilver);
      Chart.Canvas().FillRect(0, 0, 985, 601);
    };
    Chart.ReadOut = [this](std::optional<int32_t> column) { ReadAt.push_back(column); };
    Chart.MarkersChanged = [this] { ++MarkerChanges; };
  }

  // A key as the toolkit delivers it: a code and no text, which the
  // letters of any layout come as too.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&Chart, &press);
  }
  Extended DistanceAt(int x) const {
    return DistanceAtColumn(x, Chart.CurrentView().ScrollOffset, Chart.CurrentView().Scale);
  }
  bool WhiteAt(int x, int y) const { return Chart.Picture().At(x, y) == (0xFF000000u | clWhite); }

  ChartView Chart;
  QScrollBar Bar{Qt::Horizontal};
  std::vector<int32_t> Drawn;
  std::vector<std::optional<int32_t>> ReadAt;
  int BarChanges = 0;
  int MarkerChanges = 0;
};

TEST_F(ChartViewTest, SetViewRedrawsOnceWithinTheRangeAndTheScrollBarMirrorsIt) {
  EXPECT_EQ(Bar.minimum(), -10);
  EXPECT_EQ(Bar.maximum(), 5000);
  struct Case {
    int64_t offset;
    std::optional<int32_t> maximum;  // a new largest position
    int32_t shown;                   // the offset the view takes
  };
  const Case cases[] = {{-500, {}, -500}, {50, {}, 10}, {-9000, {}, -5000}, {-9000, 7000, -7000}, {-100, 100, -100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    Drawn.clear();
    if (c.maximum) {
      Chart.SetView(c.offset, 10, *c.maximum);
    } else {
      Chart.SetView(c.offset, 10);
    }
    EXPECT_EQ(Drawn, std::vector<int32_t>{c.shown});
    EXPECT_EQ(Chart.CurrentView().Scale, 10);
    EXPECT_EQ(Bar.value(), -c.shown);
    EXPECT_EQ(Bar.maximum(), Chart.ScrollMaximum());
  }
  // A scroll to where the view stands draws nothing.
  Drawn.clear();
  EXPECT_FALSE(Chart.ScrollTo(-100));
  EXPECT_TRUE(Drawn.empty());
  // A maximum below the position moves the view, with its redraw; one at
  // or above it changes nothing else.
  Chart.SetScrollMaximum(60);
  EXPECT_EQ(Drawn, std::vector<int32_t>{-60});
  Chart.SetScrollMaximum(80);
  EXPECT_EQ(Drawn, std::vector<int32_t>{-60});
  EXPECT_EQ(Bar.value(), 60);
  EXPECT_EQ(Bar.maximum(), 80);
  // The scroll bar shows every move without reporting one.
  EXPECT_EQ(BarChanges, 0);
}

TEST_F(ChartViewTest, ArrowsMoveTheCrosshairAColumnAndScrollAtTheEdges) {
  Chart.SetView(-1000, 25);
  Drawn.clear();
  // From the middle of the chart, before any crosshair.
  Key(Qt::Key_Right);
  EXPECT_EQ(ReadAt.back(), 493);
  EXPECT_TRUE(WhiteAt(493, 300));
  Key(Qt::Key_Left);
  Key(Qt::Key_Left);
  EXPECT_EQ(ReadAt.back(), 491);
  EXPECT_EQ(Drawn, (std::vector<int32_t>{-1000, -1000, -1000}));
  // At the right edge the run moves on under the crosshair.
  Chart.ShowCrosshair(984, 100);
  Drawn.clear();
  Key(Qt::Key_Right);
  EXPECT_EQ(Drawn, std::vector<int32_t>{-1001});
  EXPECT_EQ(ReadAt.back(), 984);
  EXPECT_TRUE(WhiteAt(984, 100));
  // Ctrl with the arrows scrolls, and the crosshair stays where it shows.
  Key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(Drawn.back(), -1000);
  EXPECT_TRUE(WhiteAt(984, 100));
  EXPECT_EQ(Bar.value(), 1000);
}

TEST_F(ChartViewTest, LetterAndSpaceKeysSetTheMarkersAtTheCrosshair) {
  Chart.SetView(-1000, 25);
  Chart.ShowCrosshair(200, 300);
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    int column;  // of the crosshair before the key
    Marker marker;
  };
  const Case cases[] = {
      {Qt::Key_A, Qt::NoModifier, 200, Marker::A},
      {Qt::Key_B, Qt::NoModifier, 300, Marker::B},
      {Qt::Key_Space, Qt::NoModifier, 400, Marker::A},
      {Qt::Key_Space, Qt::ShiftModifier, 500, Marker::B},
      // The same keys on a Russian layout: Ф and И.
      {0x0424, Qt::NoModifier, 600, Marker::A},
      {0x0418, Qt::NoModifier, 700, Marker::B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    Chart.ShowCrosshair(c.column, 300);
    const int changes = MarkerChanges;
    Key(c.key, c.modifiers);
    const MarkerPair& markers = Chart.Markers();
    EXPECT_EQ(c.marker == Marker::A ? markers.A() : markers.B(), DistanceAt(c.column));
    EXPECT_EQ(MarkerChanges, changes + 1);
    // The crosshair is painted again over the redrawn chart.
    EXPECT_TRUE(WhiteAt(c.column, 10));
  }
  // With Ctrl the letters are left to the window; Escape clears both.
  QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
  QCoreApplication::sendEvent(&Chart, &ctrlA);
  EXPECT_FALSE(ctrlA.isAccepted());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Chart.Markers().AnySet());
}

TEST_F(ChartViewTest, AGestureThatFailsClearsTheReadoutOnceItsRedrawBegan) {
  Chart.SetView(-1000, 25);
  Chart.ShowCrosshair(100, 100);
  ASSERT_EQ(ReadAt.back(), 100);
  Chart.Redraw = [this] {
    Chart.RedrawBegins();
    throw Error::DivideByZero();
  };
  EXPECT_THROW(Chart.ShowCrosshair(200, 100), Error);
  EXPECT_EQ(ReadAt.back(), std::nullopt);
  // A wheel turn that fails is reported, not thrown through the toolkit.
  const QPointF at(300, 300);
  QWheelEvent wheel(at, Chart.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  SetErrorReporter([](const ErrorReport&) {});
  QCoreApplication::sendEvent(&Chart, &wheel);
  SetErrorReporter({});
  EXPECT_EQ(Chart.CurrentView().ScrollOffset, -1100);
}

}  // namespace
}  // namespace lenta::testing
