// The drop-down of the recordings opened last: newest first, each once, ten
// kept; choosing one opens it.
#include "app/RecentRecordings.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSettings>

#include "FormFixture.h"
#include "app/RunLoading.h"

namespace lenta::testing {
namespace {

TEST_F(FormTest, TheLastTenRecordingsAreKeptNewestFirstAndOneChosenOpens) {
  QStringList opened;
  for (int i = 0; i < 12; ++i) {
    opened.prepend(QFileInfo(WriteFile(QStringLiteral("run%1.txt").arg(i), SteadyRun(60 + i, 20))).absoluteFilePath());
    Open(opened.front());
  }
  // Opened again: first, and only once.
  Open(opened[3]);
  opened.move(3, 0);
  ASSERT_EQ(Form.Recent->count(), RecentRecordings::kKept);
  EXPECT_EQ(Form.Recent->Paths(), opened.mid(0, RecentRecordings::kKept));
  EXPECT_EQ(Form.Recent->itemText(0), QStringLiteral("run8.txt"));
  EXPECT_EQ(QSettings().value(QString::fromLatin1(RecentRecordings::kSetting)).toStringList(), Form.Recent->Paths());
  EXPECT_EQ(Form.Recent->currentIndex(), -1);

  emit Form.Recent->activated(5);
  ASSERT_TRUE(WaitForLoad(Form));
  EXPECT_EQ(Form.CurrentRun->SampleCount, 60 + 6 + 1);
  EXPECT_EQ(Form.Recent->Paths().front(), opened[5]);
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Расшифровка — run6.txt[*]"));
  EXPECT_TRUE(Recorder.Reports.empty());
}

}  // namespace
}  // namespace lenta::testing
