// The events window: opened from "События...", filled from the loaded run,
// refreshed by the next load and by a limits file, and a double click on an
// event that scrolls the chart to it.
#include "app/EventsWindow.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <memory>
#include <utility>

#include "FormFixture.h"
#include "data/Loader.h"

namespace lenta {
namespace {

using testing::FormTest;

const QString kExampleRun = QStringLiteral(LENTA_SOURCE_DIR "/examples/run.txt");
const QString kExampleLimits = QStringLiteral(LENTA_SOURCE_DIR "/examples/limits.csv");

class EventsWindowTest : public FormTest {
 protected:
  EventsWindow& OpenEvents() {
    Form.Button5->click();
    EXPECT_NE(Form.Events, nullptr);
    return *Form.Events;
  }
  static int RowsOf(const EventsWindow& window, EventKind kind) {
    int rows = 0;
    for (int row = 0; row < window.Table->rowCount(); ++row) {
      if (window.Table->item(row, 0)->text() == EventsWindow::KindText(kind)) ++rows;
    }
    return rows;
  }
  // A view takes a double click for the item that the press before it
  // chose, so the press comes first, as from a mouse.
  static void DoubleClick(EventsWindow& window, QTableWidgetItem* item) {
    window.Table->scrollToItem(item);
    const QPoint at = window.Table->visualItemRect(item).center();
    QTest::mouseClick(window.Table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window.Table->viewport(), Qt::LeftButton, {}, at);
  }
  void ChooseLimits(EventsWindow& window, const QString& path) {
    window.LimitsDialog.Runner = [path](TOpenDialog& dialog, QWidget*) {
      dialog.FileName = path;
      return true;
    };
    window.LimitsButton->click();
  }
};

TEST_F(EventsWindowTest, TheButtonLiesInTheFreeBandAndOpensOneWindowBesideTheChart) {
  EXPECT_EQ(Form.Button5->geometry(), QRect(520, 664, 77, 25));
  EXPECT_EQ(Form.Button5->text(), QStringLiteral("События..."));
  const int margin = 2 * Form.style()->pixelMetric(QStyle::PM_ButtonMargin);
  EXPECT_LE(margin + Form.Button5->fontMetrics().horizontalAdvance(Form.Button5->text()), Form.Button5->width());
  EXPECT_EQ(Form.Events, nullptr);
  // The button waits for a run.
  Open(WriteFile(QStringLiteral("steady.txt"), SteadyRun(60, 20)));
  Drawn.clear();

  EventsWindow& window = OpenEvents();
  EXPECT_TRUE(window.isWindow());
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isModal());
  EXPECT_EQ(window.parentWidget(), &Form);
  EXPECT_EQ(window.Table->rowCount(), 0);
  Form.Button5->click();
  EXPECT_EQ(Form.Events, &window);
  // Opening it draws nothing.
  EXPECT_TRUE(Drawn.empty());
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(EventsWindowTest, ALoadRefreshesTheTableAndAFailedOneLeavesIt) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  const std::vector<Event> example = window.Events();
  ASSERT_EQ(window.Table->rowCount(), static_cast<int>(example.size()));
  EXPECT_EQ(RowsOf(window, EventKind::Stop), 8);
  EXPECT_EQ(window.Table->item(0, 0)->text(), QStringLiteral("Стоянка"));
  EXPECT_EQ(window.Table->item(0, 1)->text(), QStringLiteral("09:47:13"));
  EXPECT_EQ(window.Table->item(0, 3)->text(), QStringLiteral("28"));
  EXPECT_EQ(window.Table->item(0, 4)->text(), QStringLiteral("0.000"));

  // 40 s at 36 km/h, then 20 s standing.
  QByteArray shortRun;
  for (int i = 0; i <= 60; ++i) {
    shortRun += QByteArray(i < 40 ? "10" : "0") + "#10#" + QByteArray::number(i / 60) + "#" +
                QByteArray::number(i % 60) + "#3#0#0\n";
  }
  Open(WriteFile("short.txt", shortRun));
  ASSERT_EQ(window.Table->rowCount(), 1);
  EXPECT_EQ(window.Events()[0].Kind, EventKind::Stop);
  EXPECT_EQ(window.Table->item(0, 3)->text(), QStringLiteral("20"));

  Open(WriteFile("broken.txt", "0#10#0#0#0#0#0\n1#10#0#1#x#0#0\n"));
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(window.Table->rowCount(), 1);
  EXPECT_EQ(window.Table->item(0, 3)->text(), QStringLiteral("20"));
}

TEST_F(EventsWindowTest, TheKilometresAreTheGridsOwn) {
  Open(kExampleRun);
  Form.Edit2->setText(QStringLiteral("300"));
  Form.RadioButton2->setChecked(true);
  EventsWindow& window = OpenEvents();
  // The labels change only with Refresh.
  EXPECT_EQ(window.Table->item(0, 4)->text(), QStringLiteral("0.000"));
  Form.Button2->click();
  EXPECT_EQ(window.Table->item(0, 4)->text(), QStringLiteral("300.000"));
  const Event& last = window.Events().back();
  EXPECT_DOUBLE_EQ(last.EndKm, 300 - static_cast<double>(last.EndMetres) / 1000);
}

TEST_F(EventsWindowTest, ALimitsFileAddsOverspeedsAndABadOneIsReportedByItsLine) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  const int before = window.Table->rowCount();
  EXPECT_EQ(RowsOf(window, EventKind::Overspeed), 0);
  ChooseLimits(window, kExampleLimits);
  const int overspeeds = RowsOf(window, EventKind::Overspeed);
  EXPECT_GT(overspeeds, 0);
  EXPECT_EQ(window.Table->rowCount(), before + overspeeds);
  EXPECT_TRUE(window.LimitsLabel->text().endsWith(QStringLiteral("limits.csv")));

  // The same limits as a spreadsheet set for a decimal comma saves them.
  QFile example(kExampleLimits);
  ASSERT_TRUE(example.open(QIODevice::ReadOnly));
  QByteArray saved = "\xEF\xBB\xBF" + example.readAll();
  saved.replace(',', ';').replace('.', ',');
  ChooseLimits(window, WriteFile("saved.csv", saved));
  EXPECT_TRUE(Recorder.Reports.empty());
  EXPECT_EQ(RowsOf(window, EventKind::Overspeed), overspeeds);

  const QString bad = WriteFile("bad.csv", "from_km,to_km,limit_kmh\n0,10,80\n0,1o,60\n");
  ChooseLimits(window, bad);
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(Recorder.Reports[0].Message, QStringLiteral("'1o' — не километр."));
  EXPECT_EQ(Recorder.Reports[0].Details, QStringLiteral("Файл: ") + bad + QStringLiteral("\nСтрока: 3"));
  EXPECT_EQ(RowsOf(window, EventKind::Overspeed), overspeeds);
  EXPECT_TRUE(window.LimitsLabel->text().endsWith(QStringLiteral("saved.csv")));
}

// The window shares the run it lists: it finds the events again when the
// limits change, also once whoever gave it the run has let go of it.
TEST_F(EventsWindowTest, KeepsTheRunItListsForLimitsChosenLater) {
  EventsWindow window;
  {
    std::shared_ptr<const lenta::Run> run = InstallRun(LoadRecordingFile(kExampleRun.toStdString()));
    window.ShowRun(std::move(run), KmCounting{});
  }
  ASSERT_GT(window.Table->rowCount(), 0);
  EXPECT_EQ(RowsOf(window, EventKind::Overspeed), 0);
  window.LoadLimits(kExampleLimits);
  EXPECT_GT(RowsOf(window, EventKind::Overspeed), 0);
}

TEST_F(EventsWindowTest, ADoubleClickScrollsTheEventsStartToTheMiddleAndSetsTheMarkers) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  std::vector<std::pair<float, float>> chosen;
  QObject::connect(&Form, &TForm1::EventChosen, [&](float start, float end) { chosen.emplace_back(start, end); });
  int row = 0;
  while (window.Events()[static_cast<size_t>(row)].StartMetres < 50000) ++row;
  const Event e = window.Events()[static_cast<size_t>(row)];
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTableWidgetItem* item = window.Table->item(row, 0);
  Drawn.clear();
  DoubleClick(window, item);

  const int expected = static_cast<int>(std::lround(e.StartMetres / 25)) - Form.Image1->width() / 2;
  EXPECT_EQ(Form.ScrollBar1->value(), expected);
  EXPECT_EQ(Form.CurrentView.ScrollOffset, -expected);
  ASSERT_FALSE(Drawn.empty());
  EXPECT_EQ(Drawn.back(), -expected);
  const std::vector<std::pair<float, float>> expectedChoice = {{e.StartMetres, e.EndMetres}};
  EXPECT_EQ(chosen, expectedChoice);
  // The markers measure the event.
  EXPECT_EQ(Form.MarkerA(), std::optional<Extended>(e.StartMetres));
  EXPECT_EQ(Form.MarkerB(), std::optional<Extended>(e.EndMetres));
  EXPECT_EQ(Form.ShownMeasurement(),
            MeasurementTexts(MeasureBetween(*Form.CurrentRun, Form.CurrentView.Scale, e.StartMetres, e.EndMetres)));

  // The first stop begins at the start of the run: the scroll bar stops at
  // its minimum.
  DoubleClick(window, window.Table->item(0, 0));
  EXPECT_EQ(Form.ScrollBar1->value(), Form.ScrollBar1->minimum());
  EXPECT_EQ(chosen.size(), 2u);
  EXPECT_TRUE(Recorder.Reports.empty());
}

}  // namespace
}  // namespace lenta
