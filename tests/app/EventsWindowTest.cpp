// The events window: opened from "События..." beside the main window,
// filled from the loaded run, refreshed by the next load and by a limits
// file, which it remembers; Enter or a double click on an event scrolls the
// chart to it, Escape closes; filter, sort, copy and save of the table; the
// verdict and comment columns, which are the window's review.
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
#include "app/ReviewSession.h"
#include "data/Loader.h"
#include "export/EventTable.h"
#include "export/ReviewFile.h"

namespace lenta {
namespace {

using testing::FormTest;
using Column = EventsTableModel::Column;

// The tests count on what this run holds: eight stops, the first at its very start and 28 s long,
// events of other kinds too, and no overspeed until limits are given.
const QString kExampleRun = QStringLiteral(LENTA_SOURCE_DIR "/examples/run.txt");
const QString kExampleLimits = QStringLiteral(LENTA_SOURCE_DIR "/examples/limits.csv");

// Drives the events window as a user does, by clicks and keys on its widgets, and reads results
// back from the shown table or from the review behind it. The helpers take row numbers as shown,
// after sort and filter, so a row number held across either may mean another event; an EventKey
// does not change with them.
class EventsWindowTest : public FormTest {
 protected:
  // A window reads the remembered limits file when it is built. Left over from another test, that
  // setting would add overspeeds and change the counts here. Form has no events window before the
  // button is pressed, so removing the setting now is early enough.
  EventsWindowTest() { QSettings().remove(QString::fromLatin1(EventsWindow::kLimitsSetting)); }

  // Needs a loaded run, as the button waits for one. Further presses bring back the same window,
  // so the reference stays good while Form lives.
  EventsWindow& OpenEvents() {
    Form.Button5->click();
    EXPECT_NE(Form.Events, nullptr);
    return *Form.Events;
  }
  // Counts by the text in the kind column, so only rows that the filter lets through are counted;
  // the full list is in Events().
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
    // The row is scrolled into view first, because the rectangle of a row outside the viewport
    // lies outside it too and the clicks would miss. The rectangle is in the viewport's
    // coordinates, so the viewport, not the table, gets the clicks.
    const QModelIndex index = window.Table->model()->index(row, 0);
    window.Table->scrollTo(index);
    const QPoint at = window.Table->visualRect(index).center();
    QTest::mouseClick(window.Table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window.Table->viewport(), Qt::LeftButton, {}, at);
  }
  // Aims at the middle of the section, since a press near its edge would take hold of the resize
  // handle instead of sorting.
  static void ClickHeader(EventsWindow& window, int column) {
    QHeaderView* header = window.Table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }
  // With ClearAndSelect the row replaces the selection, with Select it joins it. The Rows flag
  // widens the one index to the whole row.
  static void SelectRow(EventsWindow& window, int row, QItemSelectionModel::SelectionFlags how) {
    window.Table->selectionModel()->select(window.Table->model()->index(row, 0), how | QItemSelectionModel::Rows);
  }
  // Answers the file dialog without showing it: the runner fills in the name and returns true, as
  // if the user had accepted. It holds the path by value because it stays in the window after this
  // call.
  void ChooseLimits(EventsWindow& window, const QString& path) {
    window.LimitsDialog.Runner = [path](TOpenDialog& dialog, QWidget*) {
      dialog.FileName = path;
      return true;
    };
    window.LimitsButton->click();
  }
  // The shown row of the event with this key, or -1.
  static int RowOf(const EventsWindow& window, const EventKey& key) {
    // The first match is enough, since a key stands for one event. A row that the filter hides is
    // not among the shown ones and gives -1, though its event is still in the list.
    for (int row = 0; row < window.ShownCount(); ++row) {
      if (KeyOf(window.ShownEvent(row)) == key) return row;
    }
    return -1;
  }
  // The verdict column of the event's row, as shown.
  static QString VerdictShown(const EventsWindow& window, const EventKey& key) {
    const int row = RowOf(window, key);
    // An event without a verdict shows an empty text, so a hidden row needs an answer of its own.
    return row < 0 ? QStringLiteral("(not shown)") : window.ShownText(row, Column::Verdict);
  }
  // Asks the review itself, not the table, so that a verdict that is only displayed but not stored
  // is noticed.
  Verdict Judged(const EventKey& key) const { return Form.Reviewing->Current().VerdictOf(key); }
  template <class Editor>
  static Editor* EditorOf(EventsWindow& window) {
    // While a cell is edited its editor is a child of the viewport, so it is found by type.
    // Callers assert on the result again before using it, because an ASSERT cannot leave a
    // function that returns a value.
    Editor* editor = window.Table->viewport()->findChild<Editor*>();
    EXPECT_NE(editor, nullptr);
    return editor;
  }
  QString ReadBack(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
  }
};

// Calls the placing function alone, with made-up rectangles, so no screen is needed. The order it
// keeps: full width on the right, full width on the left, a narrowed window on the roomier side,
// below, and last over the chart. Narrowing comes before going below: in "less room right,
// narrowed" 313 pixels are free under the main window, yet the window goes to the right.
TEST(EventsPlacementTest, BesideTheMainWindowWhereTheScreenHasRoomElseBelowElseOverTheChartsTop) {
  const QSize frame(900, 450);
  // The least size worth narrowing or lowering to. A main window ending at x = 1076 on a 1920 wide
  // screen leaves 844, at least 560, so the width becomes 844. Below, 1024 - 750 leaves 274, at
  // least 240, and the height becomes 274; with a screen of 960 only 210 are left and the window
  // goes over the chart.
  const QSize smallest(560, 240);
  // Over the chart the right edges meet: 1010 - 900 gives x = 110. The top is the main window's,
  // or the screen's if that is lower, 28 under a panel. On a screen 800 wide the window keeps its
  // 900 and starts at the left edge. Where it would pass the screen's end it is moved back: main y
  // = 900 on a height of 1200 gives 1200 - 450 = 750.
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
  // The caption must fit between the margins at both sides; a longer text or a wider font would be
  // cut off in the 77 pixels.
  const int margin = 2 * Form.style()->pixelMetric(QStyle::PM_ButtonMargin);
  EXPECT_LE(margin + Form.Button5->fontMetrics().horizontalAdvance(Form.Button5->text()), Form.Button5->width());
  EXPECT_EQ(Form.Events, nullptr);
  // The button waits for a run.
  Open(WriteFile(QStringLiteral("steady.txt"), SteadyRun(60, 20)));
  // Loading the run draws the chart. Those entries are dropped so that the check at the end sees
  // only what opening the window causes.
  Drawn.clear();

  Form.show();
  EventsWindow& window = OpenEvents();
  EXPECT_TRUE(window.isWindow());
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isModal());
  // The window is a top-level one, yet a child of the form, and not modal, so the chart can be
  // used while it is open.
  EXPECT_EQ(window.parentWidget(), &Form);
  EXPECT_EQ(window.ShownCount(), 0);
  EXPECT_EQ(window.CountLabel->text(), QStringLiteral("Событий: 0 из 0"));
  // Never over the band below the chart.
  const int bandTop = Form.Image1->geometry().bottom() + 1;
  // From the first pixel row under the chart to the form's lower edge, in screen coordinates, as
  // frameGeometry is. QRect::bottom() names the last row inside the rectangle, hence the one added
  // above.
  const QRect band(Form.mapToGlobal(QPoint(0, bandTop)), QSize(Form.width(), Form.height() - bandTop));
  EXPECT_FALSE(window.frameGeometry().intersects(band));
  // Moved away and opened again, it stays where it was put.
  window.move(window.pos() + QPoint(7, 9));
  // Read back after the move, not worked out, so the comparison below is with the place the window
  // really took.
  const QPoint moved = window.pos();
  // Closing only hides the window: the next press shows the same object, and placing beside the
  // chart is not done again.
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
  // The first stop starts with the recording, which is why its distance is zero.
  EXPECT_EQ(window.ShownText(0, Column::Kind), QStringLiteral("Стоянка"));
  EXPECT_EQ(window.ShownText(0, Column::Start), QStringLiteral("09:47:13"));
  EXPECT_EQ(window.ShownText(0, Column::Duration), QStringLiteral("28"));
  EXPECT_EQ(window.ShownText(0, Column::StartKm), QStringLiteral("0.000"));

  // 40 s at 36 km/h, then 20 s standing.
  QByteArray shortRun;
  // One sample a second, 61 in all. Those from i = 40 to 60 stand still, and from the first to the
  // last of them 20 s pass, the duration expected below. At i = 60 the fields roll over to minute
  // 1, second 0.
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

  // The "x" on the second line makes the load fail after a good first line. One report comes, and
  // the table still lists the stop of the short run, not an empty or half-read list.
  Open(WriteFile("broken.txt", "0#10#0#0#0#0#0\n1#10#0#1#x#0#0\n"));
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(window.ShownCount(), 1);
  EXPECT_EQ(window.ShownText(0, Column::Duration), QStringLiteral("20"));
}

TEST_F(EventsWindowTest, TheKilometresAreTheGridsOwn) {
  Open(kExampleRun);
  // Sets a start at kilometre 300 and counting downwards. Neither reaches the table yet, as the
  // chart's grid has not taken them over either.
  Form.Edit2->setText(QStringLiteral("300"));
  Form.RadioButton2->setChecked(true);
  EventsWindow& window = OpenEvents();
  // The labels change only with Refresh.
  EXPECT_EQ(window.ShownText(0, Column::StartKm), QStringLiteral("0.000"));
  Form.Button2->click();
  EXPECT_EQ(window.ShownText(0, Column::StartKm), QStringLiteral("300.000"));
  // The end is tested on the last event because the start of the first, at zero metres, reads
  // 300.000 whichever way the kilometres run.
  const Event& last = window.Events().back();
  // Counting down subtracts the distance: an event ending at 12500 m would end at kilometre 287.5.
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
  // Limits only add events. The kinds found without them keep their number, so the total grows by
  // exactly the overspeeds.
  EXPECT_EQ(window.ShownCount(), before + overspeeds);
  EXPECT_TRUE(window.LimitsLabel->text().endsWith(QStringLiteral("limits.csv")));

  // The same limits as a spreadsheet set for a decimal comma saves them.
  QFile example(kExampleLimits);
  ASSERT_TRUE(example.open(QIODevice::ReadOnly));
  // The three bytes in front are the UTF-8 byte order mark; the reader has to skip it to recognise
  // the header line.
  QByteArray saved = "\xEF\xBB\xBF" + example.readAll();
  // The commas must go first. "1.5,2" becomes "1.5;2" and then "1,5;2"; in the other order the new
  // decimal commas would turn into semicolons as well.
  saved.replace(',', ';').replace('.', ',');
  ChooseLimits(window, WriteFile("saved.csv", saved));
  EXPECT_TRUE(Recorder.Reports.empty());
  EXPECT_EQ(RowsOf(window, EventKind::Overspeed), overspeeds);

  const QString bad = WriteFile("bad.csv", "from_km,to_km,limit_kmh\n0,10,80\n0,1o,60\n");
  ChooseLimits(window, bad);
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(Recorder.Reports[0].Message, QStringLiteral("'1o' — не километр."));
  EXPECT_EQ(Recorder.Reports[0].Details, QStringLiteral("Файл: ") + bad + QStringLiteral("\nСтрока: 3"));
  // A file is taken whole or not at all: the good first limit of the bad file is not used, and
  // both the overspeeds and the label stay with the file before it.
  EXPECT_EQ(RowsOf(window, EventKind::Overspeed), overspeeds);
  EXPECT_TRUE(window.LimitsLabel->text().endsWith(QStringLiteral("saved.csv")));
}

// The window shares the run it lists: it finds the events again when the
// limits change, also once whoever gave it the run has let go of it.
TEST_F(EventsWindowTest, KeepsTheRunItListsForLimitsChosenLater) {
  EventsWindow window;
  {
    std::shared_ptr<const lenta::Run> run = InstallRun(LoadRecordingFile(kExampleRun.toStdString()));
    // The pointer is moved in and the block ends, so the test itself no longer holds the run when
    // the limits are loaded.
    window.ShowRun(std::move(run), KmCounting{});
  }
  ASSERT_GT(window.ShownCount(), 0);
  EXPECT_EQ(RowsOf(window, EventKind::Overspeed), 0);
  window.LoadLimits(kExampleLimits);
  EXPECT_GT(RowsOf(window, EventKind::Overspeed), 0);
}

// The windows live in turn, each in its own block at first, so the limits can pass from one to the
// next only through the settings.
TEST_F(EventsWindowTest, TheLimitsFileIsRememberedForTheNextWindowUntilCleared) {
  std::shared_ptr<const lenta::Run> run = InstallRun(LoadRecordingFile(kExampleRun.toStdString()));
  {
    EventsWindow first;
    EXPECT_FALSE(first.ClearLimitsButton->isEnabled());
    first.LoadLimits(kExampleLimits);
    // There is something to clear as soon as limits are loaded, even though this window was never
    // given a run.
    EXPECT_TRUE(first.ClearLimitsButton->isEnabled());
  }
  {
    EventsWindow second;
    // The remembered file is read while the window is built, before it has a run; the overspeeds
    // appear once ShowRun supplies one.
    EXPECT_EQ(second.LimitsLabel->text(), QStringLiteral("Ограничения: limits.csv"));
    // The dialog also starts from the remembered file, so that choosing another begins where the
    // last one was found.
    EXPECT_EQ(second.LimitsDialog.FileName, kExampleLimits);
    second.ShowRun(run, KmCounting{});
    EXPECT_GT(RowsOf(second, EventKind::Overspeed), 0);
    // Clearing works at once on the run already listed and also forgets the file, as the third
    // window shows.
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
  // No limits are in force here, but the button must still work, being the user's way to drop the
  // remembered path.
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
  // Takes the first event from kilometre 50 on. One near the start could not be brought to the
  // middle, because the scroll bar would stop at its minimum before that.
  int row = 0;
  while (window.Events()[static_cast<size_t>(row)].StartMetres < 50000) ++row;
  const Event e = window.Events()[static_cast<size_t>(row)];
  // The clicks need real row rectangles, which the table has once it is laid out and on the
  // screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Drawn.clear();
  DoubleClick(window, row);

  // A column covers 25 m here: a start at 50000 m lies in column 2000, and half the chart's width
  // less puts it in the middle.
  const int expected = static_cast<int>(std::lround(e.StartMetres / 25)) - Form.Image1->width() / 2;
  EXPECT_EQ(Form.ScrollBar1->value(), expected);
  // The view's offset is the scroll bar's value with the sign turned, and the chart is drawn with
  // that offset.
  EXPECT_EQ(Form.CurrentView.ScrollOffset, -expected);
  ASSERT_FALSE(Drawn.empty());
  EXPECT_EQ(Drawn.back(), -expected);
  const std::vector<std::pair<float, float>> expectedChoice = {{e.StartMetres, e.EndMetres}};
  EXPECT_EQ(chosen, expectedChoice);
  // The markers measure the event.
  EXPECT_EQ(Form.MarkerA(), std::optional<Extended>(e.StartMetres));
  // The markers keep the event's exact metres, not those of the nearest column, so the measurement
  // below can be compared as text.
  EXPECT_EQ(Form.MarkerB(), std::optional<Extended>(e.EndMetres));
  EXPECT_EQ(Form.ShownMeasurement(),
            MeasurementTexts(MeasureBetween(*Form.CurrentRun, Form.CurrentView.Scale, e.StartMetres, e.EndMetres)));

  // The first stop begins at the start of the run: the scroll bar stops at
  // its minimum.
  DoubleClick(window, 0);
  EXPECT_EQ(Form.ScrollBar1->value(), Form.ScrollBar1->minimum());
  // The second choice is sent although the chart cannot scroll as far as it asks.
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
  // Down moves from row 0 to row 1, so the event expected below is the second of the shown stops.
  window.Table->setCurrentIndex(window.Table->model()->index(0, 0));
  QTest::keyClick(window.Table, Qt::Key_Down);
  const Event e = window.ShownEvent(1);
  ASSERT_EQ(e.Kind, EventKind::Stop);
  QTest::keyClick(window.Table, Qt::Key_Return);
  // Return and the keypad's Enter are different keys in Qt, so both are pressed; the expected list
  // holds the same event twice, once for each.
  QTest::keyClick(window.Table, Qt::Key_Enter, Qt::KeypadModifier);
  const std::vector<std::pair<float, float>> expected(2, {e.StartMetres, e.EndMetres});
  EXPECT_EQ(chosen, expected);
  EXPECT_EQ(Form.MarkerA(), std::optional<Extended>(e.StartMetres));
  EXPECT_EQ(Form.MarkerB(), std::optional<Extended>(e.EndMetres));

  EXPECT_TRUE(window.isVisible());
  // Sent to the table, which has the focus, not to the window: the key has to work from there.
  QTest::keyClick(window.Table, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(Recorder.Reports.empty());
}

// Opened, the window takes the keys on its table from the first row: the
// arrow moves along the events, not through the kind filter, and Enter
// chooses one. Opened again, the table has the keys at the row it had.
TEST_F(EventsWindowTest, OpensWithTheKeysOnTheTableFromTheFirstRow) {
  Open(kExampleRun);
  Form.show();
  std::vector<float> chosen;
  QObject::connect(&Form, &TForm1::EventChosen, [&](float start, float) { chosen.push_back(start); });
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    EventsWindow& window = OpenEvents();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(QApplication::focusWidget(), window.Table);
    EXPECT_EQ(window.Table->currentIndex().row(), opening - 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(window.KindBox->currentIndex(), 0);
    EXPECT_EQ(window.ShownCount(), static_cast<int>(window.Events().size()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(chosen.size(), static_cast<size_t>(opening));
    EXPECT_EQ(chosen.back(), window.ShownEvent(opening).StartMetres);
    window.close();
  }
  EXPECT_TRUE(Recorder.Reports.empty());
}

// Enter or the keypad's Enter ends an edit of a comment or a verdict and
// only that: the chart stays where it was and markers A and B stay.
TEST_F(EventsWindowTest, EnterThatEndsAnEditOnlyCommitsIt) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Form.SetMarker(Marker::A, 1000);
  Form.SetMarker(Marker::B, 6145);
  const int32_t offset = Form.CurrentView.ScrollOffset;
  int chosen = 0;
  QObject::connect(&Form, &TForm1::EventChosen, [&] { ++chosen; });
  struct Case {
    const char* name;
    bool verdict;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {{"comment, Return", false, Qt::Key_Return, Qt::NoModifier},
                        {"comment, keypad Enter", false, Qt::Key_Enter, Qt::KeypadModifier},
                        {"verdict, Return", true, Qt::Key_Return, Qt::NoModifier},
                        {"verdict, keypad Enter", true, Qt::Key_Enter, Qt::KeypadModifier}};
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++row;
    const EventKey key = KeyOf(window.ShownEvent(row));
    window.Table->setFocus();
    window.Table->setCurrentIndex(window.Table->model()->index(row, Column::Kind));
    if (c.verdict) {
      window.Table->edit(window.Table->model()->index(row, Column::Verdict));
      auto* box = EditorOf<QComboBox>(window);
      ASSERT_NE(box, nullptr);
      box->setCurrentIndex(box->findData(static_cast<int>(Verdict::Dismissed)));
      QTest::keyClick(box, c.key, c.modifiers);
    } else {
      QTest::keyClick(window.Table, Qt::Key_F2);
      auto* edit = EditorOf<QLineEdit>(window);
      ASSERT_NE(edit, nullptr);
      edit->insert(QStringLiteral("проверить"));
      QTest::keyClick(edit, c.key, c.modifiers);
    }
    QApplication::processEvents();  // the edit ends once the event loop runs
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // and its editor goes
    if (c.verdict) {
      EXPECT_EQ(Judged(key), Verdict::Dismissed);
    } else {
      EXPECT_EQ(Form.Reviewing->Current().CommentOf(key), "проверить");
    }
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(Form.CurrentView.ScrollOffset, offset);
    EXPECT_EQ(Form.MarkerA(), std::optional<Extended>(1000));
    EXPECT_EQ(Form.MarkerB(), std::optional<Extended>(6145));
  }
  // The edit ended, Enter on the table chooses the event again.
  QTest::keyClick(window.Table, Qt::Key_Return);
  EXPECT_EQ(chosen, 1);
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(EventsWindowTest, TheKindFilterShowsItsEventsAndTheirCount) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  const int all = static_cast<int>(window.Events().size());
  // With stops alone in the run, the filter would hide nothing and the counts below would prove
  // nothing.
  ASSERT_GT(all, 8);
  const QString total = QString::number(all);
  EXPECT_EQ(window.CountLabel->text(), QStringLiteral("Событий: ") + total + QStringLiteral(" из ") + total);

  // The filter is set through the box here and through ShowKind below. Both ways must agree, so
  // the box is checked after the call.
  window.KindBox->setCurrentText(EventsTableModel::KindText(EventKind::Stop));
  EXPECT_EQ(window.ShownCount(), 8);
  EXPECT_EQ(RowsOf(window, EventKind::Stop), 8);
  EXPECT_EQ(window.CountLabel->text(), QStringLiteral("Событий: 8 из ") + total);
  // A kind the run lacks, then all kinds again.
  window.ShowKind(EventKind::Overspeed);
  EXPECT_EQ(window.KindBox->currentText(), EventsTableModel::KindText(EventKind::Overspeed));
  // The second number stays the whole list's, so an empty table can be told from a run without
  // events.
  EXPECT_EQ(window.CountLabel->text(), QStringLiteral("Событий: 0 из ") + total);
  // The filter holds through a new list: limits bring overspeeds.
  window.LoadLimits(kExampleLimits);
  EXPECT_GT(window.ShownCount(), 0);
  EXPECT_EQ(RowsOf(window, EventKind::Overspeed), window.ShownCount());
  // The first entry of the box stands for all kinds.
  window.KindBox->setCurrentIndex(0);
  EXPECT_EQ(window.ShownCount(), static_cast<int>(window.Events().size()));
}

TEST_F(EventsWindowTest, AHeaderSortsNumbersAsNumbersAndTimesAsTimes) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const int rows = window.ShownCount();
  // Read from the shown rows on each call, so the same lambda serves before and after a click.
  auto durations = [&] {
    std::vector<int64_t> values;
    for (int row = 0; row < rows; ++row) values.push_back(window.ShownText(row, Column::Duration).toLongLong());
    return values;
  };
  // The first click on a header sorts ascending, the next one on the same header descending.
  ClickHeader(window, Column::Duration);
  std::vector<int64_t> ascending = durations();
  EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
  // As texts, "100" would come before "28": the example has both lengths.
  ASSERT_LT(ascending.front(), 10);
  // One-digit and longer durations must both occur, since among numbers of equal length the order
  // of texts is the order of numbers.
  ASSERT_GE(ascending.back(), 10);
  ClickHeader(window, Column::Duration);
  std::vector<int64_t> descending = durations();
  // Read from the back, a descending list is an ascending one; equal durations may stand in any
  // order.
  EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
  // A double click chooses the event of the row as it is shown.
  std::vector<float> chosen;
  QObject::connect(&window, &EventsWindow::EventChosen, [&](float start, float) { chosen.push_back(start); });
  DoubleClick(window, 0);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], window.ShownEvent(0).StartMetres);
  // After the descending sort the longest event is on top, so a choice made by the row number of
  // the unsorted list would be noticed.
  EXPECT_EQ(window.ShownEvent(0).DurationSeconds, descending.front());

  // Times of a run past hour 99: "100:00:05" comes after "99:59:58".
  EventsTableModel model;
  // In seconds these are 359998 and 360005. Compared as texts, the "1" of "100:00:05" would come
  // before the "9".
  Event early, late;
  early.StartMinutes = 99 * 60 + 59;
  early.StartSeconds = 58;
  late.StartMinutes = 100 * 60;
  late.StartSeconds = 5;
  // The later event is given first and the model keeps that order, so row 0 is the later one;
  // sorting is done outside the model by SortRole.
  model.SetEvents({late, early});
  EXPECT_EQ(model.index(0, Column::Start).data().toString(), QStringLiteral("100:00:05"));
  EXPECT_LT(model.index(1, Column::Start).data(EventsTableModel::SortRole).toLongLong(),
            model.index(0, Column::Start).data(EventsTableModel::SortRole).toLongLong());
}

TEST_F(EventsWindowTest, CtrlCCopiesTheSelectedRowsUnderTheHeader) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  // Row 2 is selected before row 0 on purpose: the copy lists the rows from top to bottom, not in
  // the order they were selected.
  SelectRow(window, 2, QItemSelectionModel::ClearAndSelect);
  SelectRow(window, 0, QItemSelectionModel::Select);
  // Emptied first, so that text left from elsewhere cannot pass for the copy.
  QApplication::clipboard()->clear();
  QTest::keyClick(window.Table, Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 4);  // the header, two rows, and the last line's end
  EXPECT_EQ(lines[0], QStringLiteral("Событие\tНачало\tКонец\tДлительность, с\tНачало, км\tКонец, км\t"
                                     "Макс. скорость, км/ч\tОграничение, км/ч\tПодробности"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Стоянка\t09:47:13\t")));
  for (int i = 1; i <= 2; ++i) {
    // The first copied line is row 0 and the second row 2; row 1 was not selected and must not
    // appear.
    const int row = i == 1 ? 0 : 2;
    // Without a review, the columns before the verdict.
    const QStringList cells = lines[i].split(QLatin1Char('\t'));
    // The columns are numbered from zero, so the verdict's number is also the count of columns
    // before it. The assertion keeps the loop within the cells.
    ASSERT_EQ(cells.size(), Column::Verdict);
    for (int column = 0; column < Column::Verdict; ++column) {
      EXPECT_EQ(cells[column], window.ShownText(row, column));
    }
  }
  EXPECT_TRUE(lines[3].isEmpty());
  // Nothing selected, nothing copied.
  window.Table->clearSelection();
  QTest::keyClick(window.Table, Qt::Key_C, Qt::ControlModifier);
  // Still the four parts of the earlier copy: with nothing selected the clipboard is left as it
  // was, not emptied.
  EXPECT_EQ(QApplication::clipboard()->text().split(QLatin1Char('\n')).size(), 4);
}

TEST_F(EventsWindowTest, SavesTheShownRowsAsTheEventsCommandWritesThem) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  window.LoadLimits(kExampleLimits);
  window.ShowKind(EventKind::Overspeed);
  ASSERT_GT(window.ShownCount(), 0);
  // Some rows must be hidden, or a save of the whole list would look the same as a save of the
  // shown rows.
  ASSERT_LT(window.ShownCount(), static_cast<int>(window.Events().size()));
  const QString path = Folder.filePath("events.csv");
  // Stands in for the save dialog: a path is the user's choice, an empty string a cancelled
  // dialog.
  window.SaveDialogRunner = [&](QWidget*) { return path; };
  window.SaveButton->click();
  EXPECT_TRUE(Recorder.Reports.empty());

  std::vector<Event> overspeeds;
  for (const Event& e : window.Events()) {
    if (e.Kind == EventKind::Overspeed) overspeeds.push_back(e);
  }
  std::string expected(EventTableHeader(EventFormat::Csv));
  // Built with the export's own functions and the recording's path, so the file is compared byte
  // for byte with their output and not with a copy of the format kept here.
  AppendEventRows(expected, EventFormat::Csv, QFile::encodeName(kExampleRun).toStdString(), overspeeds);
  EXPECT_EQ(ReadBack(path).toStdString(), expected);
  // Makes sure that the expected text really holds an overspeed, since two tables of headers alone
  // would be equal too.
  EXPECT_NE(expected.find(",overspeed,"), std::string::npos);

  // A cancelled dialog writes nothing; the recording is never replaced.
  QFile::remove(path);
  window.SaveDialogRunner = [](QWidget*) { return QString(); };
  window.SaveButton->click();
  EXPECT_FALSE(QFile::exists(path));
  // The attempt to save over the recording is made on a copy, so that a failure of this test does
  // not spoil the example. A report must come and the bytes must stay.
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

TEST_F(EventsWindowTest, AVerdictIsSetByKeysOrFromItsListAndACommentByEditingIntoTheWindowsReview) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_FALSE(window.Table->isColumnHidden(Column::Verdict));
  EXPECT_FALSE(window.Table->isColumnHidden(Column::Comment));
  EXPECT_EQ(window.Table->model()->headerData(Column::Verdict, Qt::Horizontal).toString(), QStringLiteral("Вердикт"));
  EXPECT_TRUE(window.Table->model()->headerData(Column::Verdict, Qt::Horizontal, Qt::ToolTipRole)
                  .toString()
                  .startsWith(QStringLiteral("+ подтвердить, − отклонить, Delete снять")));
  // Keys, not rows, are kept, because the checks ask the review, which knows nothing of the
  // table's rows.
  const EventKey first = KeyOf(window.ShownEvent(0));
  const EventKey third = KeyOf(window.ShownEvent(2));
  window.Table->setFocus();
  // Rows 0 and 2 are selected and row 1 is left out, so a key that judged everything between them
  // would be noticed.
  SelectRow(window, 0, QItemSelectionModel::ClearAndSelect);
  SelectRow(window, 2, QItemSelectionModel::Select);
  // "+" from the main keys (with Shift) or the keypad confirms.
  QTest::keyClick(window.Table, Qt::Key_Plus, Qt::ShiftModifier);
  EXPECT_EQ(Judged(first), Verdict::Confirmed);
  EXPECT_EQ(Judged(third), Verdict::Confirmed);
  EXPECT_EQ(Judged(KeyOf(window.ShownEvent(1))), Verdict::None);
  EXPECT_EQ(window.ShownText(0, Column::Verdict), QStringLiteral("подтверждено"));
  EXPECT_TRUE(Form.Reviewing->Unsaved());
  SelectRow(window, 2, QItemSelectionModel::ClearAndSelect);
  // The verdict is replaced, not added to: the third event was confirmed a moment ago.
  QTest::keyClick(window.Table, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(Judged(third), Verdict::Dismissed);
  EXPECT_EQ(window.ShownText(2, Column::Verdict), QStringLiteral("отклонено"));
  SelectRow(window, 0, QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(window.Table, Qt::Key_Delete);
  EXPECT_EQ(Judged(first), Verdict::None);
  // With the verdict gone and no comment written, nothing is left to say about the event, so its
  // entry leaves the review altogether.
  EXPECT_EQ(Form.Reviewing->Current().Find(first), nullptr);
  EXPECT_EQ(window.ShownText(0, Column::Verdict), QString());

  // From the list: the arrow key chooses, and the choice ends the edit.
  const QModelIndex verdictCell = window.Table->model()->index(1, Column::Verdict);
  window.Table->edit(verdictCell);
  auto* box = EditorOf<QComboBox>(window);
  ASSERT_NE(box, nullptr);
  // The list has a text for no verdict, while the table's own cell stays empty for it.
  EXPECT_EQ(box->currentText(), QStringLiteral("без вердикта"));
  QTest::keyClick(box, Qt::Key_Down);
  // The review has the verdict as soon as the arrow key has moved to the next entry, with no Enter
  // needed.
  EXPECT_EQ(Judged(KeyOf(window.ShownEvent(1))), Verdict::Confirmed);

  // F2 on any column of a row edits its comment; Enter keeps it.
  window.Table->setCurrentIndex(window.Table->model()->index(1, Column::Kind));
  QTest::keyClick(window.Table, Qt::Key_F2);
  auto* edit = EditorOf<QLineEdit>(window);
  ASSERT_NE(edit, nullptr);
  // Text with a comma and quotes, to show that the review takes a comment as typed.
  edit->insert(QStringLiteral("тормоз, \"проверить\""));
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();  // the edit ends once the event loop runs
  const EventKey second = KeyOf(window.ShownEvent(1));
  EXPECT_EQ(Form.Reviewing->Current().CommentOf(second), "тормоз, \"проверить\"");
  EXPECT_EQ(window.ShownText(1, Column::Comment), QStringLiteral("тормоз, \"проверить\""));
  // Verdict and comment share the event's entry, so writing one must not lose the other.
  EXPECT_EQ(Judged(second), Verdict::Confirmed);
  EXPECT_TRUE(Recorder.Reports.empty());

  // A window without a review shows neither column, nor edits them.
  EventsWindow alone;
  EXPECT_TRUE(alone.Table->isColumnHidden(Column::Verdict));
  EXPECT_TRUE(alone.Table->isColumnHidden(Column::Comment));
  // Without a review there is nowhere to put a verdict: the call does nothing, and no review is
  // made for it.
  alone.SetVerdict(first, Verdict::Confirmed);
  EXPECT_EQ(alone.ShownReview(), nullptr);
}

// At its first size every column shows within the window's width: each as
// wide as its title's lines and its cells, the verdict's for either verdict,
// the sorted one's with its arrow. The detail column takes what the others
// leave, widened or narrowed with the window; where that is too little, the
// comment gives way down to its title, and shows whole in its tooltip.
TEST_F(EventsWindowTest, TheColumnsFitTheirContentsWithinTheWindowsWidth) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  window.resize(900, 420);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const EventKey confirmed = KeyOf(window.ShownEvent(0));
  const EventKey dismissed = KeyOf(window.ShownEvent(1));
  window.SetVerdict(confirmed, Verdict::Confirmed);
  window.SetVerdict(dismissed, Verdict::Dismissed);
  window.SetComment(confirmed, QStringLiteral("проверить тормоз"));
  EXPECT_EQ(VerdictShown(window, confirmed), QStringLiteral("подтверждено"));
  EXPECT_EQ(VerdictShown(window, dismissed), QStringLiteral("отклонено"));
  QApplication::processEvents();
  QTableView& table = *window.Table;
  const QHeaderView& header = *table.horizontalHeader();
  const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  QStyleOptionViewItem option;
  option.initFrom(&table);
  struct Case {
    int width;
    std::optional<Column> sorted;  // whose header has the sort arrow
    bool commentWhole;
  };
  for (const Case c : {Case{900, std::nullopt, true}, Case{1200, std::nullopt, true},
                       Case{900, Column::MaxSpeed, false}, Case{1200, Column::MaxSpeed, true}}) {
    SCOPED_TRACE(::testing::Message() << c.width << (c.sorted ? " sorted" : ""));
    window.resize(c.width, 420);
    if (c.sorted && header.sortIndicatorSection() != *c.sorted) ClickHeader(window, *c.sorted);
    QApplication::processEvents();
    int shown = 0;
    for (int column = 0; column < Column::ColumnCount; ++column) {
      SCOPED_TRACE(EventsTableModel::HeaderText(column).toStdString());
      ASSERT_FALSE(table.isColumnHidden(column));
      shown += table.columnWidth(column);
      const QString title = header.model()->headerData(column, Qt::Horizontal).toString();
      for (const QString& line : title.split(QLatin1Char('\n'))) {
        EXPECT_LE(header.fontMetrics().horizontalAdvance(line) + 2 * margin, table.columnWidth(column));
      }
      if (column == Column::Detail || (column == Column::Comment && !c.commentWhole)) continue;
      for (int row = 0; row < window.ShownCount(); ++row) {
        const QModelIndex cell = table.model()->index(row, column);
        ASSERT_LE(table.itemDelegateForIndex(cell)->sizeHint(option, cell).width(), table.columnWidth(column)) << row;
      }
    }
    EXPECT_EQ(shown, table.viewport()->width());
    EXPECT_EQ(table.horizontalScrollBar()->maximum(), 0);
  }
  // What the window cuts shows whole in its tooltip.
  for (const auto& [key, column] : {std::pair(dismissed, Column::Detail), std::pair(confirmed, Column::Comment)}) {
    const QModelIndex cell = table.model()->index(RowOf(window, key), column);
    EXPECT_FALSE(cell.data().toString().isEmpty());
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), cell.data().toString());
  }
  EXPECT_TRUE(Recorder.Reports.empty());
}

// At the narrower widths the window opens with beside the main window, down
// to the smallest it is placed at, the columns still fit its width: the
// detail column and the comment give way first, then the columns least
// needed, those wide for their titles down to their cells first; the
// verdict keeps its longest word, the event's kind its name.
TEST_F(EventsWindowTest, TheColumnsFitTheNarrowerWidthsTheWindowIsPlacedAt) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const EventKey confirmed = KeyOf(window.ShownEvent(0));
  window.SetVerdict(confirmed, Verdict::Confirmed);
  window.SetComment(confirmed, QStringLiteral("проверить тормоз на подъезде к станции"));
  QTableView& table = *window.Table;
  QStyleOptionViewItem option;
  option.initFrom(&table);
  auto fits = [&](int row, int column) {
    const QModelIndex cell = table.model()->index(row, column);
    return table.itemDelegateForIndex(cell)->sizeHint(option, cell).width() <= table.columnWidth(column);
  };
  struct Case {
    int width;
    bool cellsWhole;  // of every column but the detail and the comment
  };
  // 846 is the room beside the main window on a 1920-pixel screen.
  for (const Case c : {Case{846, true}, Case{700, false}, Case{EventsWindow::kSmallestPlacedSize.width(), false}}) {
    SCOPED_TRACE(c.width);
    window.resize(c.width, 420);
    QApplication::processEvents();
    int shown = 0;
    for (int column = 0; column < Column::ColumnCount; ++column) {
      ASSERT_FALSE(table.isColumnHidden(column));
      EXPECT_GT(table.columnWidth(column), 0) << column;
      shown += table.columnWidth(column);
      if (!c.cellsWhole || column == Column::Detail || column == Column::Comment) continue;
      for (int row = 0; row < window.ShownCount(); ++row) EXPECT_TRUE(fits(row, column)) << column << " " << row;
    }
    EXPECT_EQ(shown, table.viewport()->width());
    EXPECT_EQ(table.horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(fits(RowOf(window, confirmed), Column::Verdict));
    for (int row = 0; row < window.ShownCount(); ++row) EXPECT_TRUE(fits(row, Column::Kind)) << row;
  }
}

TEST_F(EventsWindowTest, AVerdictFollowsItsEventThroughSortAndFilter) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // A stop and another kind's event, both neither first nor last.
  std::optional<EventKey> stop, other;
  for (const Event& e : window.Events()) {
    // The event at the top of the list is passed over for the stop, since a verdict wrongly tied
    // to row 0 would otherwise look right.
    if (!stop && e.Kind == EventKind::Stop && KeyOf(e) != KeyOf(window.Events().front())) stop = KeyOf(e);
    if (!other && e.Kind != EventKind::Stop) other = KeyOf(e);
  }
  ASSERT_TRUE(stop && other);
  // One event gets only a verdict and the other only a comment, so both columns are followed on
  // their own.
  window.SetVerdict(*stop, Verdict::Dismissed);
  window.SetComment(*other, QStringLiteral("смотреть"));
  EXPECT_EQ(Judged(*stop), Verdict::Dismissed);
  EXPECT_EQ(Form.Reviewing->Current().CommentOf(*other), "смотреть");

  // Counts the rows that show either. The lookups by key prove that the marks are where they
  // belong, this count that they are nowhere else, such as on the row where the event used to be.
  auto judgedRows = [&] {
    int rows = 0;
    for (int row = 0; row < window.ShownCount(); ++row) {
      if (!window.ShownText(row, Column::Verdict).isEmpty() || !window.ShownText(row, Column::Comment).isEmpty()) {
        ++rows;
      }
    }
    return rows;
  };
  ClickHeader(window, Column::Duration);
  ClickHeader(window, Column::Duration);
  EXPECT_EQ(VerdictShown(window, *stop), QStringLiteral("отклонено"));
  EXPECT_EQ(window.ShownText(RowOf(window, *other), Column::Comment), QStringLiteral("смотреть"));
  EXPECT_EQ(judgedRows(), 2);
  // Sorted by the verdict, descending, the dismissed one comes first; a
  // verdict set then sorts its row into place.
  window.Table->sortByColumn(Column::Verdict, Qt::DescendingOrder);
  // Descending puts dismissed before confirmed, and confirmed before no verdict.
  EXPECT_EQ(KeyOf(window.ShownEvent(0)), *stop);
  window.SetVerdict(*other, Verdict::Confirmed);
  EXPECT_EQ(KeyOf(window.ShownEvent(0)), *stop);
  // Until now this event had only a comment and stood among those without a verdict. Its new
  // verdict moves it to second place without another click.
  EXPECT_EQ(KeyOf(window.ShownEvent(1)), *other);
  window.ShowKind(EventKind::Stop);
  EXPECT_EQ(VerdictShown(window, *stop), QStringLiteral("отклонено"));
  // The filter hides the event but its comment stays in the review, and the row returns with it
  // when all kinds are shown.
  EXPECT_EQ(RowOf(window, *other), -1);
  EXPECT_EQ(judgedRows(), 1);
  window.ShowKind(std::nullopt);
  EXPECT_EQ(judgedRows(), 2);
  // The table's keys work on the rows as sorted.
  SelectRow(window, 1, QItemSelectionModel::ClearAndSelect);
  // The selection gives rows as sorted, and these have to be led back to their events: row 1 is
  // the confirmed one, not the second event of the run.
  window.SetSelectedVerdict(Verdict::Dismissed);
  EXPECT_EQ(Judged(*other), Verdict::Dismissed);
}

TEST_F(EventsWindowTest, TheVerdictsAreSavedWithTheReviewAndShownAgainWhenItOpens) {
  const QString run = Folder.filePath(QStringLiteral("run.txt"));
  ASSERT_TRUE(QFile::copy(kExampleRun, run));
  Open(run);
  EventsWindow& window = OpenEvents();
  const EventKey key = KeyOf(window.ShownEvent(3));
  window.SetVerdict(key, Verdict::Confirmed);
  window.SetComment(key, QStringLiteral("по приказу"));
  int asked = 0;
  // Counts the questions instead of showing them. With the answer 0 the close at the end goes
  // through.
  Form.Reviewing->AskToSave = [&] {
    ++asked;
    return 0;
  };
  const QString saved = Form.Reviewing->SuggestedReviewPath();
  Form.Reviewing->DialogRunner = [&](QFileDialog&) { return saved; };
  Form.Reviewing->SaveClick();
  EXPECT_FALSE(Form.Reviewing->Unsaved());
  // Loaded from the disk without the window, so the check is on what was written, not on what the
  // session remembers.
  EXPECT_EQ(LoadReviewFile(QFile::encodeName(saved).toStdString()).VerdictOf(key), Verdict::Confirmed);

  // Changed after the save, the window knows of it on closing; the review
  // opened again brings the saved verdict back into the table.
  window.SetVerdict(key, Verdict::Dismissed);
  EXPECT_TRUE(Form.Reviewing->Unsaved());
  // The saved review replaces the one in memory, and the dismissal set after the save is gone.
  Form.Reviewing->OpenFrom(saved);
  EXPECT_EQ(VerdictShown(window, key), QStringLiteral("подтверждено"));
  EXPECT_EQ(window.ShownText(RowOf(window, key), Column::Comment), QStringLiteral("по приказу"));

  // Another recording has no verdicts; the run again comes with its review.
  Open(WriteFile(QStringLiteral("other.txt"), SteadyRun(600, 20)));
  // The verdicts belong to their recording: a review with no entries takes their place while
  // another one is open.
  EXPECT_EQ(window.ShownReview()->Events.size(), 0u);
  Open(run);
  EXPECT_EQ(VerdictShown(window, key), QStringLiteral("подтверждено"));
  // An empty comment takes the old one away. The verdict is still there, so the entry remains, but
  // the review differs from its file again.
  window.SetComment(key, QString());
  EXPECT_TRUE(Form.Reviewing->Unsaved());
  Form.show();
  EXPECT_TRUE(Form.close());
  // Once in the whole test: neither opening the saved review over a changed one nor changing
  // recordings has asked on top of it.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(EventsWindowTest, VerdictsOfEventsNoLongerFoundAreCountedAsStaleAndListed) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  window.LoadLimits(kExampleLimits);
  window.ShowKind(EventKind::Overspeed);
  // One overspeed is to get a verdict and another a comment, so two are needed.
  ASSERT_GE(window.ShownCount(), 2);
  const EventKey confirmed = KeyOf(window.ShownEvent(0));
  const EventKey commented = KeyOf(window.ShownEvent(1));
  window.SetVerdict(confirmed, Verdict::Confirmed);
  window.SetComment(commented, QStringLiteral("знак"));
  // Every entry still has its event in the list, so the label is hidden, not shown with a zero.
  EXPECT_TRUE(window.StaleLabel->isHidden());

  // Without limits the overspeeds are not found: their entries are stale,
  // kept in the review, and back in the table with the limits.
  window.ClearLimits();
  EXPECT_FALSE(window.StaleLabel->isHidden());
  EXPECT_EQ(window.StaleLabel->text(), QStringLiteral("Устаревших вердиктов: 2"));
  const QStringList lines = window.StaleLabel->toolTip().split(QLatin1Char('\n'));
  // One line of heading and one for each stale entry; the entry with only a comment shows that in
  // quotation marks where the other shows its verdict.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Превышение скорости с "))) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": подтверждено"))) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].endsWith(QStringLiteral(": «знак»"))) << lines[2].toStdString();
  // The verdict is read from the review, because the table has no row for it now.
  EXPECT_EQ(Judged(confirmed), Verdict::Confirmed);
  window.LoadLimits(kExampleLimits);
  EXPECT_TRUE(window.StaleLabel->isHidden());
  EXPECT_EQ(VerdictShown(window, confirmed), QStringLiteral("подтверждено"));

  // The review names the limits the overspeeds were found with, so that
  // lenta-cli finds them again.
  const QString saved = Folder.filePath(QStringLiteral("run.review.json"));
  Form.Reviewing->SaveTo(saved);
  const Review file = LoadReviewFile(QFile::encodeName(saved).toStdString());
  // Kept in the file system's encoding, as the path would be passed on a command line.
  EXPECT_EQ(file.LimitsFile, QFile::encodeName(kExampleLimits).toStdString());
  // With the limits in force again, each entry of the file finds its event by key.
  EXPECT_EQ(CountVerdicts(file, window.Events()).Stale, 0);
}

TEST_F(EventsWindowTest, CopyAndSaveCarryTheVerdictAndCommentWithAReview) {
  Open(kExampleRun);
  EventsWindow& window = OpenEvents();
  window.SetVerdict(KeyOf(window.ShownEvent(0)), Verdict::Dismissed);
  // Comma and quotes matter to the CSV file, the tab to the copied text: one comment tries both.
  window.SetComment(KeyOf(window.ShownEvent(1)), QStringLiteral("a,\"b\"\tc"));

  SelectRow(window, 0, QItemSelectionModel::ClearAndSelect);
  SelectRow(window, 1, QItemSelectionModel::Select);
  QApplication::clipboard()->clear();
  QTest::keyClick(window.Table, Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\tПодробности\tВердикт\tКомментарий")));
  for (int row = 0; row < 2; ++row) {
    const QStringList cells = lines[row + 1].split(QLatin1Char('\t'));
    // A tab left inside a comment would split it and give one cell too many, so the count is
    // checked before cells are taken by number.
    ASSERT_EQ(cells.size(), EventsTableModel::ColumnCount);
    EXPECT_EQ(cells[Column::Verdict], window.ShownText(row, Column::Verdict));
  }
  // The tab of a comment would move its cell: a space stands for it.
  const QStringList judged = lines[2].split(QLatin1Char('\t'));
  ASSERT_EQ(judged.size(), EventsTableModel::ColumnCount);
  EXPECT_EQ(judged[Column::Comment], QStringLiteral("a,\"b\" c"));

  const QString path = Folder.filePath("events.csv");
  window.SaveDialogRunner = [&](QWidget*) { return path; };
  window.SaveButton->click();
  // Taken through the shown rows, because the file follows the table's order and filter.
  std::vector<Event> shown;
  for (int row = 0; row < window.ShownCount(); ++row) shown.push_back(window.ShownEvent(row));
  std::string expected(ReviewedEventTableHeader(EventFormat::Csv));
  AppendReviewedEventRows(expected, EventFormat::Csv, QFile::encodeName(kExampleRun).toStdString(), shown,
                          Form.Reviewing->Current());
  EXPECT_EQ(ReadBack(path).toStdString(), expected);
  // A dismissed event without a comment: the last field is empty and the line ends after the
  // comma.
  EXPECT_NE(expected.find(",dismissed,\n"), std::string::npos);
  // The comment is put in quotation marks with its own doubled. Its tab is kept here, since commas
  // separate the fields of this format.
  EXPECT_NE(expected.find(",\"a,\"\"b\"\"\tc\"\n"), std::string::npos);
  EXPECT_TRUE(Recorder.Reports.empty());
}

// The events window lists the events of the review's thresholds, as the
// report and `lenta-cli events --review` find them: a stop lasts 300 s
// here, and the example run has none so long.
TEST_F(EventsWindowTest, TheReviewsThresholdsFindTheEventsListed) {
  QFile example(kExampleRun);
  ASSERT_TRUE(example.open(QIODevice::ReadOnly));
  const QString run = WriteFile(QStringLiteral("run.txt"), example.readAll());
  Open(run);
  EventsWindow& window = OpenEvents();
  ASSERT_EQ(RowsOf(window, EventKind::Stop), 8);
  const QString reviewPath = SaveReviewWithStopMin(300);
  ASSERT_FALSE(reviewPath.isEmpty());

  Form.Reviewing->OpenFrom(reviewPath);
  EXPECT_EQ(Form.Reviewing->Current().Thresholds.StopMinSeconds, 300);
  const Reading& reading = Form.Document->Reading;
  EXPECT_EQ(reading.Thresholds.StopMinSeconds, 300);
  EXPECT_EQ(reading.OriginOf(ReadingField::StopMin).From, Origin::Kind::Review);
  EXPECT_GT(reading.OriginOf(ReadingField::StopMin).Line, 0);
  const std::vector<Event> expected =
      FindEvents(Form.CurrentRun->Samples, EventSettings{Form.Reviewing->Current().Thresholds, Form.LabelsKm(), nullptr});
  EXPECT_EQ(expected.size(), 55u);
  ASSERT_EQ(window.Events().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(KeyOf(window.Events()[i]), KeyOf(expected[i]));
  EXPECT_EQ(RowsOf(window, EventKind::Stop), 0);
  EXPECT_TRUE(Recorder.Reports.empty());
}

// A review's limits that cannot be read are reported, and the events are
// then listed without limits, never with the window's own.
TEST_F(EventsWindowTest, AReviewsLimitsThatCannotBeReadAreReportedNotReplaced) {
  const QString run = WriteFile(QStringLiteral("run.txt"), SteadyRun(600, 20));
  Open(run);
  EventsWindow& window = OpenEvents();
  QFile limitsFile(kExampleLimits);
  ASSERT_TRUE(limitsFile.open(QIODevice::ReadOnly));
  const QString gone = WriteFile(QStringLiteral("gone.csv"), limitsFile.readAll());
  window.LoadLimits(gone);
  const QString reviewPath = Form.Reviewing->SuggestedReviewPath();
  Form.Reviewing->SaveTo(reviewPath);
  ASSERT_TRUE(QFile::remove(gone));
  window.LoadLimits(kExampleLimits);  // the window's own

  EXPECT_THROW(Form.Reviewing->OpenFrom(reviewPath), Error);
  EXPECT_TRUE(window.LimitsFile().isEmpty());
  EXPECT_TRUE(window.LimitsLabel->text().contains(QStringLiteral("gone.csv")));
  EXPECT_EQ(RowsOf(window, EventKind::Overspeed), 0);
  // The report reads the limits the review names, and says so too.
  EXPECT_THROW(Form.Reviewing->WriteReport(Folder.filePath(QStringLiteral("run.pdf"))), Error);
}

// Choosing the limits and resetting them are steps of the review: undone,
// the window lists with the limits before; the report reads the limits as
// they are now, not those the review was opened with.
TEST_F(EventsWindowTest, ChoosingAndResettingTheLimitsAreStepsOfTheReview) {
  Open(WriteFile(QStringLiteral("run.txt"), SteadyRun(600, 20)));
  EventsWindow& window = OpenEvents();
  QFile limitsFile(kExampleLimits);
  ASSERT_TRUE(limitsFile.open(QIODevice::ReadOnly));
  const QString chosen = WriteFile(QStringLiteral("chosen.csv"), limitsFile.readAll());
  window.LoadLimits(chosen);
  EXPECT_EQ(Form.Document->Review().LimitsFile, QFile::encodeName(chosen).toStdString());
  EXPECT_EQ(Form.Reviewing->UndoAction->text(), QStringLiteral("Отменить ограничения"));
  const QString reviewPath = Form.Reviewing->SuggestedReviewPath();
  Form.Reviewing->SaveTo(reviewPath);
  Form.Reviewing->OpenFrom(reviewPath);
  EXPECT_EQ(window.LimitsFile(), chosen);

  window.ClearLimitsButton->click();
  EXPECT_TRUE(Form.Document->Review().LimitsFile.empty());
  EXPECT_FALSE(Form.Document->Clean());
  Form.Reviewing->UndoAction->trigger();
  EXPECT_EQ(window.LimitsFile(), chosen);
  EXPECT_TRUE(window.ClearLimitsButton->isEnabled());
  EXPECT_TRUE(Form.Document->Clean());
  Form.Reviewing->RedoAction->trigger();
  EXPECT_TRUE(window.LimitsFile().isEmpty());
  EXPECT_FALSE(window.ClearLimitsButton->isEnabled());

  // With the limits reset, the report reads none, though the review was
  // opened with a file that is now gone.
  ASSERT_TRUE(QFile::remove(chosen));
  EXPECT_NO_THROW(Form.Reviewing->WriteReport(Folder.filePath(QStringLiteral("run.pdf"))));
  EXPECT_TRUE(Recorder.Reports.empty());
}

}  // namespace
}  // namespace lenta
