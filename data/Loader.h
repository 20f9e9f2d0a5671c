#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/RunState.h"
#include "data/TSample.h"

namespace lenta {

// A decoded recording: Samples[0] is the origin record.
struct LoadedRun {
  std::vector<TSample> Samples = std::vector<TSample>(1);
  bool DistancesNonDecreasing = true;
  int32_t SampleCount() const { return static_cast<int32_t>(Samples.size()); }
};

class LineReader;

// Decodes a recording into a table of its own. Throws Error on the first
// failure; Error::Line() then names the failing line (0 for an open error).
// The table costs 20 bytes a sample, and the load at most one line more
// than that, for a file and a stream alike.
LoadedRun LoadRecordingFile(const std::string& path);
LoadedRun LoadRecordingBytes(std::string_view bytes);
// The same with a smaller limit on the samples stored, so that the limit can
// be tried on a small text.
LoadedRun LoadRecordingBytes(std::string_view bytes, int32_t maxSamples);
// The same on up to `threads` threads: a regular file, or bytes in memory,
// is read in windows whose lines are parsed on all of them at once (see
// data/ParallelLoader.h), with the same run and the same first error as on
// one thread. A stream, a small input and a count of 1 take the path above.
// The windows and their parsed lines add a few megabytes to the table.
LoadedRun LoadRecordingFile(const std::string& path, int threads);
LoadedRun LoadRecordingBytes(std::string_view bytes, int32_t maxSamples, int threads);
// Decodes the lines of `reader`, the others' common ground. `byteCount` is
// the size of the input when it is known in advance and 0 for a stream; it
// only decides how the table makes room for its samples.
LoadedRun LoadRecording(LineReader& reader, std::size_t byteCount, int32_t maxSamples);

// Replaces the run of `state` with a decoded one: Samples, SampleCount and
// DistancesNonDecreasing, and Blocks summarises the new samples. Nothing
// else of the state changes.
void InstallRun(RunState& state, LoadedRun&& run);

}  // namespace lenta
