#pragma once
// The figures of one run as a row of a table over many runs: its digest,
// its first and last time, its length, the statistics of the run and the
// count of each kind of event.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Events.h"
#include "analysis/RunStatistics.h"
#include "data/Run.h"
#include "data/Sha256.h"
#include "data/TSample.h"

namespace lenta {

struct RunSummary {
  Sha256::Digest Digest{};  // of the recording's bytes
  int32_t Samples = 0;      // after the origin record
  // The times of the first and the last sample; zero when there is none.
  uint16_t FirstMinutes = 0, FirstSeconds = 0;
  uint16_t LastMinutes = 0, LastSeconds = 0;
  float LengthMetres = 0;  // the last sample's distance
  RunStatistics Statistics;
  std::array<int32_t, kEventKindCount> EventCounts{};  // indexed by EventKind

  int32_t CountOf(EventKind kind) const { return EventCounts[static_cast<int>(kind)]; }
};

// The summary of samples 1 .. size - 1 and of `events`, those that
// FindEvents gives for the same samples; the digest is left zero. With a
// calibration the length is the true one, from the true kilometre at the
// start to that of the last sample. The statistics are taken on up to
// `threads` threads.
RunSummary SummaryOf(const std::vector<TSample>& samples, const std::vector<Event>& events,
                     const Calibration* trueKm = nullptr, int threads = 1);

// Loads a recording, digesting its bytes in the same reading, finds its
// events by `settings` and summarises it. Throws Error as the loader does.
RunSummary SummarizeRecordingFile(const std::string& path, const EventSettings& settings);
RunSummary SummarizeRecordingBytes(std::string_view bytes, const EventSettings& settings);
// The same with the settings made for the run once it is loaded, as a
// calibration of its places needs. A file is read, digested and summarised
// on up to `threads` threads (see LoadDigestedRecordingFile).
using SettingsOfRun = std::function<EventSettings(const Run&)>;
RunSummary SummarizeRecordingFileWith(const std::string& path, const SettingsOfRun& settingsOf, int threads = 1);
RunSummary SummarizeRecordingBytesWith(std::string_view bytes, const SettingsOfRun& settingsOf);

}  // namespace lenta
