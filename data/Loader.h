#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "data/Run.h"
#include "data/SampleLimit.h"

namespace lenta {

class LineReader;
class LoadProgress;

// Decodes a recording into a run of its own: its samples, SampleCount and
// DistancesNonDecreasing; the block summary is InstallRun's. Throws Error on
// the first failure; Error::Line() then names the failing line (0 for an
// open error). A run holds at most MaxSamples() samples
// (data/SampleLimit.h), as many as the machine's memory holds; one more
// stops the load with TooManySamples at its line.
// The table costs 20 bytes a sample, and the load at most one line more
// than that, for a file and a stream alike.
Run LoadRecordingFile(const std::string& path);
Run LoadRecordingBytes(std::string_view bytes);
// The same with a smaller limit on the samples stored, so that the limit can
// be tried on a small text.
Run LoadRecordingBytes(std::string_view bytes, int32_t maxSamples);
// The same on up to `threads` threads: a regular file, or bytes in memory,
// is read in windows whose lines are parsed on all of them at once (see
// data/ParallelLoader.h), with the same run and the same first error as on
// one thread. A stream, a small input and a count of 1 take the path above.
// The windows and their parsed lines add a few megabytes to the table.
// With `progress`, the bytes are added to it as they are read, and the load
// ends with LoadStopped at its next read once the progress is stopped.
Run LoadRecordingFile(const std::string& path, int threads, LoadProgress* progress = nullptr);
// The same with another limit on the samples stored than the machine's
// (data/SampleLimit.h).
Run LoadRecordingFile(const std::string& path, int threads, LoadProgress* progress, int32_t maxSamples);
Run LoadRecordingBytes(std::string_view bytes, int32_t maxSamples, int threads);
// Decodes the lines of `reader`, the others' common ground. `byteCount` is
// the size of the input when it is known in advance and 0 for a stream; it
// only decides how the table makes room for its samples.
Run LoadRecording(LineReader& reader, std::size_t byteCount, int32_t maxSamples);

// The decoded run as the one its holders share from now on, unchanged:
// Blocks summarises its samples.
std::shared_ptr<const Run> InstallRun(Run&& run);

}  // namespace lenta
