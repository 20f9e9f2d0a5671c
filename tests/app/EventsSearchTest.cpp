// The events of a long run found on a thread of their own: the latest
// request's events, the same as found at once, and the window painting
// while they are found, at Refresh too.
#include "app/EventsSearch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "FormFixture.h"
#include "app/EventsTableModel.h"
#include "app/EventsWindow.h"
#include "app/LoadProgressBar.h"
#include "data/Loader.h"

namespace lenta::testing {
namespace {

const QString kExampleRun = QStringLiteral(LENTA_SOURCE_DIR "/examples/run.txt");

// Runs the event loop until the signal comes; false after `seconds`.
template <class Sender, class Signal>
bool WaitFor(Sender* sender, Signal signal, int seconds = 60) {
  QEventLoop loop;
  bool came = false;
  QObject::connect(sender, signal, &loop, [&] {
    came = true;
    loop.quit();
  });
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  return came;
}

std::vector<int32_t> FirstSamples(const std::vector<Event>& events) {
  std::vector<int32_t> firsts;
  for (const Event& e : events) firsts.push_back(e.FirstSample);
  return firsts;
}

TEST(EventsSearch, GivesTheLatestRequestsEventsAsFoundAtOnce) {
  const std::shared_ptr<const lenta::Run> run =
      InstallRun(LoadRecordingFile(QFile::encodeName(kExampleRun).toStdString()));
  const EventsSearch::Request first{run, KmCountingOf("0", true), std::nullopt, {}};
  const SpeedLimits limits(ParseLimits("from_km,to_km,limit_kmh\n0,500,40\n"));
  const EventsSearch::Request latest{run, KmCountingOf("100", false), limits, {}};
  const std::vector<Event> expected = EventsSearch::Find(latest);
  ASSERT_NE(FirstSamples(expected), FirstSamples(EventsSearch::Find(first)));

  EventsSearch search;
  int found = 0;
  QObject::connect(&search, &EventsSearch::Found, [&found] { ++found; });
  search.Start(first);
  EXPECT_TRUE(search.Running());
  search.Start(latest);  // while the first runs: it follows, and the first's events are dropped
  ASSERT_TRUE(WaitFor(&search, &EventsSearch::Found));
  EXPECT_FALSE(search.Running());
  const std::vector<Event> events = search.TakeEvents();
  EXPECT_EQ(FirstSamples(events), FirstSamples(expected));
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].Kind, expected[i].Kind) << i;
  QCoreApplication::processEvents();
  EXPECT_EQ(found, 1);

  // Cancelled, it announces nothing.
  search.Start(first);
  search.Cancel();
  EXPECT_FALSE(search.Running());
  EXPECT_FALSE(WaitFor(&search, &EventsSearch::Found, 1));
  EXPECT_EQ(found, 1);
}

using EventsSearchWindowTest = FormTest;

TEST_F(EventsSearchWindowTest, RefreshLeavesTheSearchToItsThreadAndTheTableFillsWhenItEnds) {
  Open(kExampleRun);
  Form.Button5Click();
  EventsWindow& events = *Form.Events;
  const std::vector<Event> atOnce = events.Events();
  ASSERT_FALSE(atOnce.empty());
  const QString startKm = events.ShownText(0, EventsTableModel::StartKm);
  events.InlineSearchSamples = 0;  // the example's run counts as long

  Form.Edit2->setText(QStringLiteral("12.5"));
  Form.Button2Click();
  // Refresh has drawn the chart and left the search running.
  EXPECT_TRUE(events.Searching());
  EXPECT_EQ(events.ShownCount(), 0);
  EXPECT_EQ(events.CountLabel->text(), QStringLiteral("Поиск событий…"));
  ASSERT_TRUE(WaitFor(&events, &EventsWindow::Listed));
  EXPECT_FALSE(events.Searching());
  EXPECT_EQ(FirstSamples(events.Events()), FirstSamples(atOnce));
  EXPECT_EQ(events.ShownCount(), static_cast<int>(atOnce.size()));
  // The kilometres are those of the new start.
  EXPECT_NE(events.ShownText(0, EventsTableModel::StartKm), startKm);
  // A Refresh that changes nothing leaves the events as listed.
  Form.Button2Click();
  EXPECT_FALSE(events.Searching());
  EXPECT_EQ(events.ShownCount(), static_cast<int>(atOnce.size()));
  events.InlineSearchSamples = EventsWindow::kInlineSearchSamples;
  Form.Button2Click();
  EXPECT_FALSE(events.Searching());
  EXPECT_EQ(FirstSamples(events.Events()), FirstSamples(atOnce));
  EXPECT_TRUE(Recorder.Reports.empty());
}

// While the events are found the window stays in use, and a busy bar says
// so beside the count and in the band, where it covers no other control.
TEST_F(EventsSearchWindowTest, WhileTheEventsAreFoundBusyBarsShowInTheWindowAndInTheBandsFreePlace) {
  Open(kExampleRun);
  Form.Button5Click();
  EventsWindow& events = *Form.Events;
  EXPECT_FALSE(events.SearchBar->isVisibleTo(&events));
  EXPECT_FALSE(Form.WorkBar->isVisibleTo(&Form));
  events.InlineSearchSamples = 0;
  Form.Edit2->setText(QStringLiteral("12.5"));
  Form.Button2Click();
  ASSERT_TRUE(events.Searching());
  EXPECT_TRUE(events.SearchBar->isVisibleTo(&events));
  EXPECT_TRUE(Form.WorkBar->isVisibleTo(&Form));
  EXPECT_EQ(Form.WorkBar->text(), QStringLiteral("События…"));
  EXPECT_TRUE(Form.Button1->isEnabled());
  for (QWidget* child : Form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child == Form.WorkBar || !child->isVisibleTo(&Form)) continue;
    EXPECT_FALSE(Form.WorkBar->geometry().intersects(child->geometry()))
        << child->metaObject()->className() << " " << child->property("text").toString().toStdString();
  }
  ASSERT_TRUE(WaitFor(&events, &EventsWindow::Listed));
  EXPECT_FALSE(events.SearchBar->isVisibleTo(&events));
  EXPECT_FALSE(Form.WorkBar->isVisibleTo(&Form));
  EXPECT_TRUE(Recorder.Reports.empty());
}

}  // namespace
}  // namespace lenta::testing
