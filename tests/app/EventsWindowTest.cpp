// The events window: opened from "События..." beside the main window,
// filled from the loaded run, refreshed by the next load and by a limits
// file, which it remembers; Enter or a double click on an event scrolls the
// chart to it, Escape closes; filter, sort, copy and save of the table.
#include "app/EventsWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "FormFixture.h"
#include "app/EventsPlacement.h"
#include "app/EventsTableModel.h"
#include "data/Loader.h"
#include "export/EventTable.h"

namespace lenta {
namespace {

using testing::FormTest;
using Column = EventsTableModel::Column;

const QString kExampleRun = QStringLiteral(LENTA_SOURCE_DIR "/examples/run.txt");
const QString kExampleLimits = QStringLiteral(LENTA_SOURCE_DIR "/examples/limits.csv");

class EventsWindowTest : public FormTest {
 protected:
  EventsWindowTest() { QSettings().remove(QString::fromLatin1(EventsWindow::kLimitsSetting)); }

  EventsWindow& OpenEvents() {
    Form.Button5->click();
    EXPECT_NE(Form.Events, nullptr);
    return *Form.Events;
  }
  static int RowsOf(const EventsWindow& window, EventKind kind) {
    int rows = 0;
    for (int row = 0; row < window.ShownCount(); ++row) {
      if (window.ShownText(row, Column::Kind) == EventsTableModel::KindText(kind)) ++rows;
    }
    return rows;
  }
  // A view takes a double click for the item that the press before it
  // chose, so the press comes first, as from a mouse.
  static void DoubleClick(EventsWindow& window, int row) {
    const QModelIndex index = window.Table->model()->index(row, 0);
    window.Table->scrollTo(index);
    const QPoint at = window.Table->visualRect(index).center();
    QTest::mouseClick(window.Table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window.Table->viewport(), Qt::LeftButton, {}, at);
  }
  static void ClickHeader(EventsWindow& window, int column) {
    QHeaderView* header = window.Table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }
  static void SelectRow(EventsWindow& window, int row, QItemSelectionModel::SelectionFlags how) {
    window.Table->selectionModel()->select(window.Table->model()->index(row, 0), how | QItemSelectionModel::Rows);
  }
  void ChooseLimits(EventsWindow& window, const QString& path) {
    window.LimitsDialog.Runner = [path](TOpenDialog& dialog, QWidget*) {
      dialog.FileName = path;
      return true;
    };
    window.LimitsButton->click();
  }
  QString ReadBack(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
  }
};

TEST(EventsPlacementTest, BesideTheMainWindowWhereTheScreenHasRoomElseBelowElseOverTheChartsTop) {
  const QSize frame(900, 450);
  const QSize smallest(560, 240);
  const struct {
    const char* name;
    QRect main;
    QRect screen;
    QRect expected;
  } cases[] = {
      {"room right", QRect(0, 0, 1010, 750), QRect(0, 0, 1920, 1080), QRect(1010, 0, 900, 450)},
      {"room right, held on the screen", QRect(100, 900, 1010, 750), QRect(0, 0, 2560, 1200),
       QRect(1110, 750, 900, 450)},
      {"room right on a second screen", QRect(2000, 30, 1010, 750), QRect(1920, 0, 2560, 1440),
       QRect(3010, 30, 900, 450)},
      {"room left only", QRect(910, 40, 1010, 750), QRect(0, 0, 1920, 1080), QRect(10, 40, 900, 450)},
      {"room left only, to the pixel", QRect(900, 40, 1010, 750), QRect(0, 0, 1920, 1080), QRect(0, 40, 900, 450)},
      {"less room right, narrowed", QRect(74, 14, 1002, 753), QRect(0, 0, 1920, 1080), QRect(1076, 14, 844, 450)},
      {"less room, more of it left", QRect(800, 0, 1010, 750), QRect(0, 0, 1920, 1080), QRect(0, 0, 800, 450)},
      {"room below only", QRect(100, 0, 1010, 750), QRect(0, 0, 1280, 1280), QRect(100, 750, 900, 450)},
      {"room below only, held on the screen", QRect(500, 0, 1010, 750), QRect(0, 0, 1280, 1280),
       QRect(380, 750, 900, 450)},
      {"less room below, lowered", QRect(100, 0, 1010, 750), QRect(0, 0, 1280, 1024), QRect(100, 750, 900, 274)},
      {"no room", QRect(0, 0, 1010, 750), QRect(0, 0, 1280, 960), QRect(110, 0, 900, 450)},
      {"no room, a panel above", QRect(0, 10, 1010, 750), QRect(0, 28, 1280, 950), QRect(110, 28, 900, 450)},
      {"no room, a narrow screen", QRect(0, 0, 1010, 750), QRect(0, 0, 800, 600), QRect(0, 0, 900, 450)},
  };
  for (const auto& c : cases) {
    const QRect placed = EventsWindowPlace(c.main, frame, smallest, c.screen);
    EXPECT_EQ(placed, c.expected) << c.name << ": " << placed.x() << "," << placed.y() << " " << placed.width()
                                  << "x" << placed.height();
  }
}

TEST_F(EventsWindowTest, TheButtonLiesInTheFreeBandAndOpensOneWindowBesideTheChart) {
  EXPECT_EQ(Form.Button5->geometry(), QRect(520, 664, 77, 25));
  EXPECT_EQ(Form.Button5->text(), QStringLiteral("События..."));
  const int margin = 2 * Form.style()->pixelMetric(QStyle::PM_ButtonMargin);
  EXPECT_LE(margin + Form.Button5->fontMetrics().horizontalAdvance(Form.Button5->text()), Form.Button5->width());
  EXPECT_EQ(Form.Events, nullptr);
  // The button waits for a run.
  Open(WriteFile(QStringLiteral("steady.txt"), SteadyRun(60, 20)));
  Drawn.clear();

  Form.show();
  EventsWindow& window = OpenEvents();
  EXPECT_TRUE(window.isWindow());
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isModal());
  EXPECT_EQ(window.parentWidget(), &Form);
  EXPECT_EQ(window.ShownCount(), 0);
  EXPECT_EQ(window.CountLabel->text(), QStringLiteral("Событий: 0 из 0"));
  // Never over the band below the chart.
  const int bandTop = Form.Image1->geometry().bottom() + 1;
  const QRect band(Form.mapToGlobal(QPoint(0, bandTop)), QSize(Form.width(), Form.height() - bandTop));
  EXPECT_FALSE(window.frameGeometry().intersects(band));
  // Moved away and opened again, it stays where it was put.
  window.move(window.pos() + QPoint(7, 9));
  const QPoint moved = window.pos();
  window.close();
  Form.Button5->click();
  EXPECT_EQ(Form.Events, &window);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.pos(), moved);
  // Opening it draws nothing.
  EXPECT_TRUE(Drawn.empty());
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(EventsWindowTest, ALoadRefreshesTheTableAndAFailedOneLeavesIt) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  const std::vector<Event> example = window.Events();
  ASSERT_EQ(window.ShownCount(), static_cast<int>(example.size()));
  EXPECT_EQ(RowsOf(window, EventKind::Stop), 8);
  EXPECT_EQ(window.ShownText(0, Column::Kind), QStringLiteral("Стоянка"));
  EXPECT_EQ(window.ShownText(0, Column::Start), QStringLiteral("09:47:13"));
  EXPECT_EQ(window.ShownText(0, Column::Duration), QStringLiteral("28"));
  EXPECT_EQ(window.ShownText(0, Column::StartKm), QStringLiteral("0.000"));

  // 40 s at 36 km/h, then 20 s standing.
  QByteArray shortRun;
  for (int i = 0; i <= 60; ++i) {
    shortRun += QByteArray(i < 40 ? "10" : "0") + "#10#" + QByteArray::number(i / 60) + "#" +
                QByteArray::number(i % 60) + "#3#0#0\n";
  }
  Open(WriteFile("short.txt", shortRun));
  ASSERT_EQ(window.ShownCount(), 1);
  EXPECT_EQ(window.Events()[0].Kind, EventKind::Stop);
  EXPECT_EQ(window.ShownText(0, Column::Duration), QStringLiteral("20"));
  EXPECT_EQ(window.ShownText(0, Column::MaxSpeed), QStringLiteral("0.0"));
  EXPECT_EQ(window.CountLabel->text(), QStringLiteral("Событий: 1 из 1"));

  Open(WriteFile("broken.txt", "0#10#0#0#0#0#0\n1#10#0#1#x#0#0\n"));
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(window.ShownCount(), 1);
  EXPECT_EQ(window.ShownText(0, Column::Duration), QStringLiteral("20"));
}

TEST_F(EventsWindowTest, TheKilometresAreTheGridsOwn) {
  Open(kExampleRun);
  Form.Edit2->setText(QStringLiteral("300"));
  Form.RadioButton2->setChecked(true);
  EventsWindow& window = OpenEvents();
  // The labels change only with Refresh.
  EXPECT_EQ(window.ShownText(0, Column::StartKm), QStringLiteral("0.000"));
  Form.Button2->click();
  EXPECT_EQ(window.ShownText(0, Column::StartKm), QStringLiteral("300.000"));
  const Event& last = window.Events().back();
  EXPECT_DOUBLE_EQ(last.EndKm, 300 - static_cast<double>(last.EndMetres) / 1000);
}

TEST_F(EventsWindowTest, ALimitsFileAddsOverspeedsAndABadOneIsReportedByItsLine) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  const int before = window.ShownCount();
  EXPECT_EQ(RowsOf(window, EventKind::Overspeed), 0);
  ChooseLimits(window, kExampleLimits);
  const int overspeeds = RowsOf(window, EventKind::Overspeed);
  EXPECT_GT(overspeeds, 0);
  EXPECT_EQ(window.ShownCount(), before + overspeeds);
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
  ASSERT_GT(window.ShownCount(), 0);
  EXPECT_EQ(RowsOf(window, EventKind::Overspeed), 0);
  window.LoadLimits(kExampleLimits);
  EXPECT_GT(RowsOf(window, EventKind::Overspeed), 0);
}

TEST_F(EventsWindowTest, TheLimitsFileIsRememberedForTheNextWindowUntilCleared) {
  std::shared_ptr<const lenta::Run> run = InstallRun(LoadRecordingFile(kExampleRun.toStdString()));
  {
    EventsWindow first;
    EXPECT_FALSE(first.ClearLimitsButton->isEnabled());
    first.LoadLimits(kExampleLimits);
    EXPECT_TRUE(first.ClearLimitsButton->isEnabled());
  }
  {
    EventsWindow second;
    EXPECT_EQ(second.LimitsLabel->text(), QStringLiteral("Ограничения: limits.csv"));
    EXPECT_EQ(second.LimitsDialog.FileName, kExampleLimits);
    second.ShowRun(run, KmCounting{});
    EXPECT_GT(RowsOf(second, EventKind::Overspeed), 0);
    second.ClearLimitsButton->click();
    EXPECT_EQ(RowsOf(second, EventKind::Overspeed), 0);
    EXPECT_EQ(second.LimitsLabel->text(), QStringLiteral("Ограничения скорости не заданы"));
    EXPECT_FALSE(second.ClearLimitsButton->isEnabled());
  }
  EventsWindow third;
  third.ShowRun(run, KmCounting{});
  EXPECT_EQ(RowsOf(third, EventKind::Overspeed), 0);
  EXPECT_EQ(third.LimitsLabel->text(), QStringLiteral("Ограничения скорости не заданы"));

  // A remembered file that has gone is named in the label, not in a box as
  // the window opens, and stays remembered until cleared.
  QSettings().setValue(QString::fromLatin1(EventsWindow::kLimitsSetting), Folder.filePath("gone.csv"));
  EventsWindow fourth;
  EXPECT_EQ(fourth.LimitsLabel->text(), QStringLiteral("Ограничения из gone.csv не прочитаны"));
  EXPECT_TRUE(fourth.ClearLimitsButton->isEnabled());
  EXPECT_TRUE(Recorder.Reports.empty());
  fourth.ShowRun(run, KmCounting{});
  EXPECT_EQ(RowsOf(fourth, EventKind::Overspeed), 0);
  fourth.ClearLimits();
  EXPECT_FALSE(QSettings().contains(QString::fromLatin1(EventsWindow::kLimitsSetting)));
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
  Drawn.clear();
  DoubleClick(window, row);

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
  DoubleClick(window, 0);
  EXPECT_EQ(Form.ScrollBar1->value(), Form.ScrollBar1->minimum());
  EXPECT_EQ(chosen.size(), 2u);
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(EventsWindowTest, EnterChoosesTheCurrentEventAndEscapeCloses) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  std::vector<std::pair<float, float>> chosen;
  QObject::connect(&Form, &TForm1::EventChosen, [&](float start, float end) { chosen.emplace_back(start, end); });
  // The row below the current one, as the arrow key moves there; the row
  // stands where a filter put it.
  window.ShowKind(EventKind::Stop);
  window.Table->setFocus();
  window.Table->setCurrentIndex(window.Table->model()->index(0, 0));
  QTest::keyClick(window.Table, Qt::Key_Down);
  const Event e = window.ShownEvent(1);
  ASSERT_EQ(e.Kind, EventKind::Stop);
  QTest::keyClick(window.Table, Qt::Key_Return);
  QTest::keyClick(window.Table, Qt::Key_Enter, Qt::KeypadModifier);
  const std::vector<std::pair<float, float>> expected(2, {e.StartMetres, e.EndMetres});
  EXPECT_EQ(chosen, expected);
  EXPECT_EQ(Form.MarkerA(), std::optional<Extended>(e.StartMetres));
  EXPECT_EQ(Form.MarkerB(), std::optional<Extended>(e.EndMetres));

  EXPECT_TRUE(window.isVisible());
  QTest::keyClick(window.Table, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(EventsWindowTest, TheKindFilterShowsItsEventsAndTheirCount) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  const int all = static_cast<int>(window.Events().size());
  ASSERT_GT(all, 8);
  const QString total = QString::number(all);
  EXPECT_EQ(window.CountLabel->text(), QStringLiteral("Событий: ") + total + QStringLiteral(" из ") + total);

  window.KindBox->setCurrentText(EventsTableModel::KindText(EventKind::Stop));
  EXPECT_EQ(window.ShownCount(), 8);
  EXPECT_EQ(RowsOf(window, EventKind::Stop), 8);
  EXPECT_EQ(window.CountLabel->text(), QStringLiteral("Событий: 8 из ") + total);
  // A kind the run lacks, then all kinds again.
  window.ShowKind(EventKind::Overspeed);
  EXPECT_EQ(window.KindBox->currentText(), EventsTableModel::KindText(EventKind::Overspeed));
  EXPECT_EQ(window.CountLabel->text(), QStringLiteral("Событий: 0 из ") + total);
  // The filter holds through a new list: limits bring overspeeds.
  window.LoadLimits(kExampleLimits);
  EXPECT_GT(window.ShownCount(), 0);
  EXPECT_EQ(RowsOf(window, EventKind::Overspeed), window.ShownCount());
  window.KindBox->setCurrentIndex(0);
  EXPECT_EQ(window.ShownCount(), static_cast<int>(window.Events().size()));
}

TEST_F(EventsWindowTest, AHeaderSortsNumbersAsNumbersAndTimesAsTimes) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const int rows = window.ShownCount();
  auto durations = [&] {
    std::vector<int64_t> values;
    for (int row = 0; row < rows; ++row) values.push_back(window.ShownText(row, Column::Duration).toLongLong());
    return values;
  };
  ClickHeader(window, Column::Duration);
  std::vector<int64_t> ascending = durations();
  EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
  // As texts, "100" would come before "28": the example has both lengths.
  ASSERT_LT(ascending.front(), 10);
  ASSERT_GE(ascending.back(), 10);
  ClickHeader(window, Column::Duration);
  std::vector<int64_t> descending = durations();
  EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
  // A double click chooses the event of the row as it is shown.
  std::vector<float> chosen;
  QObject::connect(&window, &EventsWindow::EventChosen, [&](float start, float) { chosen.push_back(start); });
  DoubleClick(window, 0);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], window.ShownEvent(0).StartMetres);
  EXPECT_EQ(window.ShownEvent(0).DurationSeconds, descending.front());

  // Times of a run past hour 99: "100:00:05" comes after "99:59:58".
  EventsTableModel model;
  Event early, late;
  early.StartMinutes = 99 * 60 + 59;
  early.StartSeconds = 58;
  late.StartMinutes = 100 * 60;
  late.StartSeconds = 5;
  model.SetEvents({late, early});
  EXPECT_EQ(model.index(0, Column::Start).data().toString(), QStringLiteral("100:00:05"));
  EXPECT_LT(model.index(1, Column::Start).data(EventsTableModel::SortRole).toLongLong(),
            model.index(0, Column::Start).data(EventsTableModel::SortRole).toLongLong());
}

TEST_F(EventsWindowTest, CtrlCCopiesTheSelectedRowsUnderTheHeader) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  SelectRow(window, 2, QItemSelectionModel::ClearAndSelect);
  SelectRow(window, 0, QItemSelectionModel::Select);
  QApplication::clipboard()->clear();
  QTest::keyClick(window.Table, Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 4);  // the header, two rows, and the last line's end
  EXPECT_EQ(lines[0], QStringLiteral("Событие\tНачало\tКонец\tДлительность, с\tНачало, км\tКонец, км\t"
                                     "Макс. скорость, км/ч\tОграничение, км/ч\tПодробности"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Стоянка\t09:47:13\t")));
  for (int i = 1; i <= 2; ++i) {
    const int row = i == 1 ? 0 : 2;
    const QStringList cells = lines[i].split(QLatin1Char('\t'));
    ASSERT_EQ(cells.size(), EventsTableModel::ColumnCount);
    for (int column = 0; column < EventsTableModel::ColumnCount; ++column) {
      EXPECT_EQ(cells[column], window.ShownText(row, column));
    }
  }
  EXPECT_TRUE(lines[3].isEmpty());
  // Nothing selected, nothing copied.
  window.Table->clearSelection();
  QTest::keyClick(window.Table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().split(QLatin1Char('\n')).size(), 4);
}

TEST_F(EventsWindowTest, SavesTheShownRowsAsTheEventsCommandWritesThem) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  window.LoadLimits(kExampleLimits);
  window.ShowKind(EventKind::Overspeed);
  ASSERT_GT(window.ShownCount(), 0);
  ASSERT_LT(window.ShownCount(), static_cast<int>(window.Events().size()));
  const QString path = Folder.filePath("events.csv");
  window.SaveDialogRunner = [&](QWidget*) { return path; };
  window.SaveButton->click();
  EXPECT_TRUE(Recorder.Reports.empty());

  std::vector<Event> overspeeds;
  for (const Event& e : window.Events()) {
    if (e.Kind == EventKind::Overspeed) overspeeds.push_back(e);
  }
  std::string expected(EventTableHeader(EventFormat::Csv));
  AppendEventRows(expected, EventFormat::Csv, QFile::encodeName(kExampleRun).toStdString(), overspeeds);
  EXPECT_EQ(ReadBack(path).toStdString(), expected);
  EXPECT_NE(expected.find(",overspeed,"), std::string::npos);

  // A cancelled dialog writes nothing; the recording is never replaced.
  QFile::remove(path);
  window.SaveDialogRunner = [](QWidget*) { return QString(); };
  window.SaveButton->click();
  EXPECT_FALSE(QFile::exists(path));
  const QString copy = Folder.filePath("run.txt");
  ASSERT_TRUE(QFile::copy(kExampleRun, copy));
  Open(copy);
  window.SaveDialogRunner = [&](QWidget*) { return copy; };
  window.SaveButton->click();
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  QFile original(kExampleRun);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(ReadBack(copy).toUtf8(), original.readAll());
}

}  // namespace
}  // namespace lenta
