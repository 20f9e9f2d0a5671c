// The summary of a run: its times, length, statistics and the count of
// each kind of event, and the digest of the recording it was read from.
#include "analysis/RunSummary.h"

#include <gtest/gtest.h>

#include "data/Error.h"
#include "tests/analysis/EventFixture.h"

namespace lenta {
namespace {

using testing::Hms;
using testing::RunBuilder;

TEST(RunSummary, CountsEachKindAndTakesTheStatisticsOfTheSameEvents) {
  // 10 s at 36 km/h under white, 15 s standing, a pause of the recorder of
  // 5 minutes, 10 s at 72 km/h under red.
  RunBuilder run;
  // The second stretch ends at 9:00:24 and the third starts at 9:05:25, so one step of 301 s makes
  // the gap.
  run.Steady(Hms(9, 0, 0), 10, 36, 0).Steady(Hms(9, 0, 10), 15, 0, 0).Steady(Hms(9, 5, 25), 10, 72, 1);
  const std::vector<TSample>& samples = run.Samples();
  const std::vector<Event> events = FindEvents(samples, {});
  const RunSummary summary = SummaryOf(samples, events);
  EXPECT_EQ(summary.Samples, 35);
  EXPECT_EQ(summary.FirstMinutes * 60 + summary.FirstSeconds, Hms(9, 0, 0));
  // Ten samples a second apart span nine seconds, so the last falls at 9:05:34.
  EXPECT_EQ(summary.LastMinutes * 60 + summary.LastSeconds, Hms(9, 5, 34));
  EXPECT_EQ(summary.LengthMetres, samples.back().Distance);
  EXPECT_EQ(summary.CountOf(EventKind::Stop), 1);
  EXPECT_EQ(summary.CountOf(EventKind::Gap), 1);
  EXPECT_EQ(summary.CountOf(EventKind::Red), 1);
  EXPECT_EQ(summary.CountOf(EventKind::Indication), 1);
  EXPECT_EQ(summary.CountOf(EventKind::Overspeed), 0);
  // The counts must add up to the whole list, so an event of a kind not checked above can't be
  // dropped or counted twice.
  int32_t counted = 0;
  for (int32_t count : summary.EventCounts) counted += count;
  EXPECT_EQ(counted, static_cast<int32_t>(events.size()));
  const RunStatistics stats = StatisticsOf(samples, events);
  EXPECT_EQ(summary.Statistics.RunningSeconds, stats.RunningSeconds);
  EXPECT_EQ(summary.Statistics.StoppedSeconds, stats.StoppedSeconds);
  EXPECT_EQ(summary.Statistics.MetresByColour, stats.MetresByColour);
  // SummaryOf is given samples and events but no bytes, so the digest keeps its initial value.
  EXPECT_EQ(summary.Digest, Sha256::Digest{});
}

TEST(RunSummary, ARunWithoutSamplesHasNoTimesAndNothingCounted) {
  // The single line is the origin record, which doesn't count as a sample.
  const RunSummary summary = SummarizeRecordingBytes("0#10#0#0#0#0#0\n", {});
  EXPECT_EQ(summary.Samples, 0);
  EXPECT_EQ(summary.FirstMinutes + summary.LastMinutes + summary.FirstSeconds + summary.LastSeconds, 0);
  EXPECT_EQ(summary.EventCounts, (std::array<int32_t, kEventKindCount>{}));
  EXPECT_FALSE(summary.Statistics.AverageMovingSpeed);
  // The digest covers the text as given, final newline included, even when it yields no samples.
  EXPECT_EQ(Sha256::Hex(summary.Digest), Sha256Hex("0#10#0#0#0#0#0\n"));
}

TEST(RunSummary, TheSettingsDecideWhatCounts) {
  std::string text = "0#9#0#0#0#0#0\n";
  // Forty standing samples at seconds 0 to 39 last 39 s: enough for a stop by default, too short
  // once the minimum is 60.
  for (int s = 0; s < 40; ++s) text += "0#9#0#" + std::to_string(s) + "#0#0#0\n";
  EventSettings settings;
  EXPECT_EQ(SummarizeRecordingBytes(text, settings).CountOf(EventKind::Stop), 1);
  settings.Thresholds.StopMinSeconds = 60;
  EXPECT_EQ(SummarizeRecordingBytes(text, settings).CountOf(EventKind::Stop), 0);
  // A field that is not a number fails the whole summary with an Error instead of the record being
  // skipped.
  EXPECT_THROW(SummarizeRecordingBytes("0#9#0#0#0#0#0\n1#9#0#1#x#0#0\n", settings), Error);
}

}  // namespace
}  // namespace lenta
