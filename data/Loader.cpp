#include "data/Loader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "data/Arith.h"
#include "data/Error.h"
#include "data/InputFile.h"
#include "data/LineReader.h"
#include "data/ParseLine.h"
#include "data/TerminatedLine.h"

namespace lenta {

namespace {

// Recorded metres per second to km/h.
constexpr Extended kKmhPerMetrePerSecond = 3.6L;
// Twice the conversion: halves the sum of two speeds and turns km/h back
// into metres per second.
constexpr Extended kTwiceKmhPerMetrePerSecond = 7.2L;
// The fixed factor by which every distance step is multiplied.
constexpr Extended kDistanceFactor = 1.2966L;
// Added once to a negative difference of seconds values.
constexpr int64_t kSecondsWrap = 60;
// The shortest line that can be stored: "#0#0#0#0#0" and its line end. It
// bounds the number of samples that a text of a given size can hold.
constexpr std::size_t kShortestStoredLine = 11;

// Closes the descriptor on every path out of the load.
Error TooManySamples(int32_t maxSamples) {
  Error error(ErrorKind::Limit, "The recording holds more than " + std::to_string(maxSamples) + " samples");
  error.SetId(MessageId::TooManySamples, std::to_string(maxSamples));
  return error;
}

// A large table is written page after page; large pages spare most of the
// faults of its first writes. Only a hint: nothing depends on it.
void AskForLargePages([[maybe_unused]] void* start, [[maybe_unused]] std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  constexpr std::size_t kWorthIt = 4 * kLargePage;
  if (bytes < kWorthIt) return;
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t begin = (address + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (address + bytes) & ~(kLargePage - 1);
  if (end > begin) ::madvise(static_cast<char*>(start) + (begin - address), end - begin, MADV_HUGEPAGE);
#endif
}

// Reserves room for every sample that `byteCount` bytes can hold, up to the
// limit. Pages that the load never writes are never touched, so the slack
// costs address space only and the table does not have to move as it grows.
// A stream, whose size is not known (0), gets no reserve.
void ReserveFor(std::vector<TSample>& samples, std::size_t byteCount, int32_t maxSamples) {
  if (byteCount == 0) return;
  const std::size_t bound = byteCount / kShortestStoredLine + 1;
  const std::size_t limit = static_cast<std::size_t>(maxSamples);
  samples.reserve((bound < limit ? bound : limit) + 1);
  AskForLargePages(samples.data(), samples.capacity() * sizeof(TSample));
}

// Samples of a chunk: 1.25 MiB, a whole number of pages.
constexpr std::size_t kChunkSamples = std::size_t{1} << 16;
constexpr std::size_t kChunkBytes = kChunkSamples * sizeof(TSample);

// A chunk is mapped and unmapped directly, so that its memory goes back to
// the system the moment it is released; the allocator would keep some of
// it once its own threshold for mapping has risen to the chunk's size.
struct Unmap {
  void operator()(TSample* chunk) const { ::munmap(chunk, kChunkBytes); }
};
using Chunk = std::unique_ptr<TSample, Unmap>;

Chunk NewChunk() {
  void* memory = ::mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  return Chunk(static_cast<TSample*>(memory));
}

// The samples of one load. While the reserve made for the input's size
// lasts they go straight into the vector. Beyond it (a stream, or a file
// that grew while it was read) they go into chunks of a fixed size, which
// Finish appends to the vector once the size is known, releasing each chunk
// as soon as it is copied. So nothing is moved while the load runs, and the
// table costs one copy of its samples plus one chunk at its peak, where
// growing the vector by half would hold up to two and a half copies.
class SampleTable {
 public:
  explicit SampleTable(std::vector<TSample>& samples) : samples_(samples) {}

  std::size_t Size() const { return samples_.size() + chunked_; }

  void Push(const TSample& sample) {
    if (chunks_.empty() && samples_.size() < samples_.capacity()) {
      samples_.push_back(sample);
      return;
    }
    if (chunks_.empty() || chunkFill_ == kChunkSamples) {
      chunks_.push_back(NewChunk());
      chunkFill_ = 0;
    }
    std::memcpy(chunks_.back().get() + chunkFill_, &sample, sizeof sample);
    ++chunkFill_;
    ++chunked_;
  }

  // Moves the chunked samples into the vector, in order.
  void Finish() {
    if (chunks_.empty()) return;
    samples_.reserve(samples_.size() + chunked_);
    AskForLargePages(samples_.data(), samples_.capacity() * sizeof(TSample));
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
      const TSample* first = chunks_[i].get();
      const std::size_t count = i + 1 < chunks_.size() ? kChunkSamples : chunkFill_;
      samples_.insert(samples_.end(), first, first + count);
      chunks_[i].reset();
    }
    chunks_.clear();
    chunked_ = 0;
  }

 private:
  std::vector<TSample>& samples_;
  std::vector<Chunk> chunks_;
  std::size_t chunkFill_ = 0;  // samples in the last chunk
  std::size_t chunked_ = 0;    // samples in all chunks
};

// Turns the parsed lines after the first into samples, in order.
class SampleMaker {
 public:
  SampleMaker(SampleTable& samples, int32_t previousSeconds, int32_t maxSamples)
      : samples_(samples), previousSeconds_(previousSeconds), maxSamples_(maxSamples) {}

  void Add(const ParsedLine& parsed) {
    if (parsed.Seconds == previousSeconds_) return;
    int32_t dt = Wrap32(static_cast<int64_t>(parsed.Seconds) - previousSeconds_);
    if (dt < 0) dt = Wrap32(dt + kSecondsWrap);
    previousSeconds_ = parsed.Seconds;

    if (samples_.Size() > static_cast<std::size_t>(maxSamples_)) throw TooManySamples(maxSamples_);
    TSample sample;
    sample.Speed = ToSingle(static_cast<Extended>(parsed.Speed) * kKmhPerMetrePerSecond);
    const Extended step =
        (static_cast<Extended>(sample.Speed) + previousSpeed_) * dt / kTwiceKmhPerMetrePerSecond * kDistanceFactor;
    const float distance = ToSingle(step + runningDistance_);
    if (distance < runningDistance_) nonDecreasing_ = false;
    runningDistance_ = distance;
    previousSpeed_ = sample.Speed;
    sample.Distance = distance;
    sample.AuxValue = parsed.AuxValue;
    sample.IndicationCode = parsed.Code;
    sample.StepValue = parsed.Step;
    sample.Minutes = Low16(parsed.MinuteOfDay);
    sample.Seconds = Low16(parsed.Seconds);
    samples_.Push(sample);
  }

  bool NonDecreasing() const { return nonDecreasing_; }

 private:
  SampleTable& samples_;
  int32_t previousSeconds_;
  int32_t maxSamples_;
  float runningDistance_ = 0;
  float previousSpeed_ = 0;  // the origin record's
  bool nonDecreasing_ = true;
};

// Lines are parsed a batch at a time before their samples are made. Each
// sample waits on the running distance of the one before, and its chain of
// extended-precision steps is long; apart from the parsing, which has no
// such chain, the steps of a whole batch overlap.
constexpr int kBatchLines = 64;

}  // namespace

Run LoadRecording(LineReader& reader, std::size_t byteCount, int32_t maxSamples) {
  Run run;
  ReserveFor(run.Samples, byteCount, maxSamples);
  SampleTable samples(run.Samples);
  long long lineNumber = 1;
  try {
    std::string_view line;
    // An empty file reads as one empty line, which fails like any other.
    if (!reader.Next(line)) line = {};
    SampleMaker maker(samples, ParseLine(line).Seconds, maxSamples);

    ParsedLine batch[kBatchLines];
    long long firstOfBatch = 0;
    // Makes the samples of the batch's first `count` lines. An error belongs
    // to the line whose sample failed.
    auto makeSamples = [&](int count) {
      for (int i = 0; i < count; ++i) {
        lineNumber = firstOfBatch + i;
        maker.Add(batch[i]);
      }
    };
    for (bool more = true; more;) {
      // Gathers lines that the quick route takes, up to a line that needs
      // the full route or the end of the file.
      firstOfBatch = reader.LineNumber() + 1;
      int count = 0;
      bool full = false;
      try {
        while (count < kBatchLines) {
          if (!reader.Next(line)) {
            more = false;
            break;
          }
          if (!ParseTerminatedLineQuickly(line, batch[count])) {
            full = true;
            break;
          }
          ++count;
        }
      } catch (Error&) {
        // A read error comes after the lines read before it and belongs
        // to the line being read.
        makeSamples(count);
        lineNumber = reader.LineNumber() + 1;
        throw;
      }
      makeSamples(count);
      if (full) {
        lineNumber = reader.LineNumber();
        maker.Add(ParseLine(line));
      }
    }
    run.DistancesNonDecreasing = maker.NonDecreasing();
  } catch (Error& e) {
    e.SetLine(lineNumber);
    throw;
  }
  samples.Finish();
  run.SampleCount = static_cast<int32_t>(run.Samples.size());
  return run;
}

Run LoadRecordingFile(const std::string& path) {
  const InputFile file(path);
  LineReader reader(file.Fd());
  return LoadRecording(reader, file.KnownSize(), kMaxSamples);
}

Run LoadRecordingBytes(std::string_view bytes) { return LoadRecordingBytes(bytes, kMaxSamples); }

Run LoadRecordingBytes(std::string_view bytes, int32_t maxSamples) {
  LineReader reader(bytes);
  return LoadRecording(reader, bytes.size(), maxSamples);
}

std::shared_ptr<const Run> InstallRun(Run&& run) {
  run.Blocks = SummariseSamples(run.Samples);
  return std::make_shared<const Run>(std::move(run));
}

}  // namespace lenta
