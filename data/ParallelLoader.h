#pragma once
// The load of one input of known size on several threads. The input is
// read a window at a time, its parts at once; each window is cut at line
// ends into chunks, whose lines are parsed on all threads at once into
// samples and distance steps. A short pass in file order then decides the
// lines at the chunks' borders by the seconds rule, counts the samples and
// finds the first line that stops the load; the running distance is added
// up (data/DistanceChain.h) and the samples appended to the table, each on
// all threads again. The run, and the first error with its line, are
// exactly those of LoadRecording over the same bytes.
#include <cstddef>
#include <cstdint>

#include "data/ByteSource.h"
#include "data/Loader.h"

namespace lenta {

class LoadProgress;

struct ParallelLoad {
  // The bytes of a chunk: a chunk begins at the first line start at or
  // after each multiple of this in the input (and at each window's start).
  static constexpr std::size_t kDefaultChunkBytes = std::size_t{256} << 10;

  int Threads = 2;
  std::size_t ChunkBytes = kDefaultChunkBytes;
  // The bytes read at a time; 0 gives two chunks for every thread, up to
  // 64 MiB.
  std::size_t WindowBytes = 0;
};

// The threads worth starting for an input of `knownSize` bytes: at most
// `threads`, and no more than its chunks. 1 for a stream (size 0).
int LoadThreadsFor(int threads, std::size_t knownSize, std::size_t chunkBytes = ParallelLoad::kDefaultChunkBytes);

// The load of an input of `knownSize` bytes on `threads` threads: windows
// of eight chunks for each thread, of the default size for a large input,
// smaller for a smaller one, so that a window holds no more than a
// twentieth of the input: the window and its parsed lines then cost less
// than 4 bytes a sample beyond the table.
ParallelLoad ParallelLoadFor(int threads, std::size_t knownSize);

// Decodes the input of `source`, whose size was `knownSize` when it was
// opened; it is read up to its end as it then stands. Throws Error as
// LoadRecording does. Each window's bytes are added to `progress`, when
// given, once they are read; a stopped progress ends the load there with
// LoadStopped.
Run LoadRecordingInParallel(const ByteSource& source, std::size_t knownSize, const ParallelLoad& load,
                                  int32_t maxSamples, LoadProgress* progress = nullptr);

}  // namespace lenta
