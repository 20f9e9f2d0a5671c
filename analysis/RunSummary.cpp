/*
 * Reduces a run to its first and last time, length, statistics and event counts. The functions
 * that take a file or bytes load the recording, then go through SummaryOfDigested, which finds the
 * events, hands them to SummaryOf with the calibration and adds the digest from the load.
 * SummaryOf sees only samples, so it leaves the digest at its default.
 */
#include "analysis/RunSummary.h"

#include <cmath>

#include "data/DigestedLoad.h"

namespace lenta {
namespace {

RunSummary SummaryOfDigested(const DigestedRun& digested, const EventSettings& settings, int threads = 1) {
  const std::vector<TSample>& samples = digested.Run.Samples;
  RunSummary summary =
      SummaryOf(samples, FindEvents(samples, settings, threads), settings.Km.TrueKm.get(), threads);
  summary.Digest = digested.Digest;
  return summary;
}

}  // namespace

RunSummary SummaryOf(const std::vector<TSample>& samples, const std::vector<Event>& events, const Calibration* trueKm,
                     int threads) {
  RunSummary summary;
  summary.Samples = samples.empty() ? 0 : static_cast<int32_t>(samples.size() - 1);
  if (summary.Samples > 0) {
    const TSample& first = samples[1];
    const TSample& last = samples.back();
    summary.FirstMinutes = first.Minutes;
    summary.FirstSeconds = first.Seconds;
    summary.LastMinutes = last.Minutes;
    summary.LastSeconds = last.Seconds;
    summary.LengthMetres = last.Distance;
    // True kilometres may fall along the run, so the size of the difference counts: 12.0 at
    // distance 0 and 9.5 at the last sample give 2500 metres.
    if (trueKm) summary.LengthMetres = static_cast<float>(std::fabs(trueKm->KmAt(last.Distance) - trueKm->KmAt(0)) * 1000);
  }
  summary.Statistics = StatisticsOf(samples, events, threads);
  for (const Event& e : events) ++summary.EventCounts[static_cast<int>(e.Kind)];
  return summary;
}

RunSummary SummarizeRecordingFile(const std::string& path, const EventSettings& settings) {
  return SummaryOfDigested(LoadDigestedRecordingFile(path), settings);
}

// The settings may depend on the run, so loading comes first and settingsOf is called once, before
// the events are sought.
RunSummary SummarizeRecordingFileWith(const std::string& path, const SettingsOfRun& settingsOf, int threads) {
  const DigestedRun digested = LoadDigestedRecordingFile(path, nullptr, threads);
  return SummaryOfDigested(digested, settingsOf(digested.Run), threads);
}

RunSummary SummarizeRecordingBytesWith(std::string_view bytes, const SettingsOfRun& settingsOf) {
  const DigestedRun digested = LoadDigestedRecordingBytes(bytes);
  return SummaryOfDigested(digested, settingsOf(digested.Run));
}

RunSummary SummarizeRecordingBytes(std::string_view bytes, const EventSettings& settings) {
  return SummaryOfDigested(LoadDigestedRecordingBytes(bytes), settings);
}

}  // namespace lenta
