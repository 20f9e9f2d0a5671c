#include "data/ParallelLoader.h"

#include <string.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/Arith.h"
#include "data/DistanceStep.h"
#include "data/Error.h"
#include "data/LineReader.h"
#include "data/ParseLine.h"
#include "data/SampleTable.h"
#include "data/TerminatedLine.h"
#include "data/WorkerPool.h"

namespace lenta {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kEndOfFileMark = '\x1A';
constexpr std::size_t kMaxLineLength = LineReader::kMaxLineLength;
// A window is read in parts, one a thread, of at least this size.
constexpr std::size_t kSmallestReadPart = std::size_t{64} << 10;
// Fewer samples than this in a window are put into the table by one
// thread, and the room for them is not asked for beforehand.
constexpr std::size_t kSamplesWorthSharing = std::size_t{1} << 15;
// The most bytes read at a time when the window is not given.
constexpr std::size_t kLargestDefaultWindow = std::size_t{64} << 20;
// The unfinished line carried from one window to the next has its carriage
// returns dropped once it is longer than this, so that it never outgrows
// the room kept for it.
constexpr std::size_t kLongestCarry = 2 * kMaxLineLength;

const char* FindByte(const char* first, const char* last, char c) {
  if (first == last) return nullptr;
  return static_cast<const char*>(std::memchr(first, c, static_cast<std::size_t>(last - first)));
}

std::size_t CountByte(const char* first, const char* last, char c) {
  return static_cast<std::size_t>(std::count(first, last, c));
}

// What ended the lines of a chunk before its end.
enum class Stop {
  None,
  Failure,        // a line that cannot be read; Failure says why
  SpeedOverflow,  // a line that starts a new second with a speed beyond single precision; Failure
  EndOfFile,      // an end-of-file mark at the start of a line
};

// The lines of a window from one line start up to another. Whether the
// chunk's first line starts a new second depends on the line before it, in
// the chunk before, so its sample is only a candidate; every later line
// that starts a new second has its sample and its distance step.
struct Chunk {
  // What to read: window bytes [Begin, End).
  std::size_t Begin = 0;
  std::size_t End = 0;
  bool MarkEndsFirstLine = true;  // a 0x1A opening the first line ends the input
  bool Last = false;              // the input's last chunk: its last line needs no line end
  int ReadErrno = 0;              // with Last: the read that failed after its bytes

  // What it gives.
  uint32_t Lines = 0;  // lines read, all of them or those before the stop
  Stop Stopped = Stop::None;
  std::optional<Error> Failure;
  // Samples[0] is the first line's, the candidate; the others belong to the
  // lines after it that start a new second.
  std::vector<TSample> Samples;
  // The step of each sample from the one before it in Samples. Steps[0] is
  // left to the pass in file order, and so is Steps[1] when the candidate
  // is not kept.
  std::vector<Extended> Steps;
  std::vector<uint32_t> LineOf;  // the line of each sample, 0 the chunk's first
  int32_t FirstSeconds = 0;      // of the first line
  int32_t LastSeconds = 0;       // of the last line read
  int32_t SecondInterval = 0;    // of Samples[1]
  std::optional<Error> FirstSpeedFailure;  // the candidate's speed is beyond single precision
  std::string Scratch;                     // a line without the carriage returns inside it

  void Clear() {
    Lines = 0;
    Stopped = Stop::None;
    Failure.reset();
    Samples.clear();
    Steps.clear();
    LineOf.clear();
    FirstSpeedFailure.reset();
  }

  void Fail(const Error& error) {
    Stopped = Stop::Failure;
    Failure = error;
  }
};

TSample SampleOf(const ParsedLine& parsed, float speed) {
  TSample sample;
  sample.Speed = speed;
  sample.AuxValue = parsed.AuxValue;
  sample.IndicationCode = parsed.Code;
  sample.StepValue = parsed.Step;
  sample.Minutes = Low16(parsed.MinuteOfDay);
  sample.Seconds = Low16(parsed.Seconds);
  return sample;
}

// The recorded speed in km/h stored in single precision; false when it lies
// beyond, with `failure` the error that storing it gives.
bool StoreSpeed(float metresPerSecond, float& speed, std::optional<Error>& failure) {
  const Extended exact = KmhOf(metresPerSecond);
  speed = static_cast<float>(exact);
  if (std::isfinite(speed)) [[likely]] {
    return true;
  }
  try {
    (void)ToSingle(exact);
  } catch (const Error& e) {
    failure = e;
  }
  return false;
}

// Reads the lines of a chunk as LineReader cuts them and the loader reads
// them, up to the chunk's end or the first line that stops the input.
// Every line is followed in the window by its line feed, the carriage
// return before it, or (the input's last line) the NUL the window puts
// after its bytes, as the quick route needs.
void ParseChunk(const char* window, Chunk& c) {
  c.Clear();
  const char* p = window + c.Begin;
  const char* const end = window + c.End;
  int32_t previousSeconds = 0;
  float previousSpeed = 0;
  for (;;) {
    if (p == end) {
      if (c.ReadErrno != 0) c.Fail(Error::FromErrno(c.ReadErrno));
      return;
    }
    if (*p == kEndOfFileMark && (c.Lines > 0 || c.MarkEndsFirstLine)) {
      c.Stopped = Stop::EndOfFile;
      return;
    }
    const char* lineFeed = FindByte(p, end, kLineFeed);
    const char* rawEnd = lineFeed != nullptr ? lineFeed : end;
    std::string_view line(p, static_cast<std::size_t>(rawEnd - p));
    // No carriage return is part of a line: one before the line feed
    // belongs to the line end, any other is dropped.
    const char* cr = FindByte(p, rawEnd, kCarriageReturn);
    const bool onlyAtTheEnd = cr != nullptr && cr + 1 == rawEnd;
    const std::size_t kept =
        cr == nullptr ? line.size() : line.size() - (onlyAtTheEnd ? 1 : CountByte(cr, rawEnd, kCarriageReturn));
    if (kept > kMaxLineLength) {
      c.Fail(LineReader::LineTooLongError(0));
      return;
    }
    // The line that a failed read cut short.
    if (lineFeed == nullptr && c.ReadErrno != 0) {
      c.Fail(Error::FromErrno(c.ReadErrno));
      return;
    }
    if (onlyAtTheEnd) {
      line.remove_suffix(1);
    } else if (cr != nullptr) {
      c.Scratch.assign(p, cr);
      std::copy_if(cr, rawEnd, std::back_inserter(c.Scratch), [](char b) { return b != kCarriageReturn; });
      line = c.Scratch;
    }

    ParsedLine parsed;
    if (!ParseTerminatedLineQuickly(line, parsed)) {
      try {
        parsed = ParseLine(line);
      } catch (const Error& e) {
        c.Fail(e);
        return;
      }
    }
    if (c.Lines == 0) {
      float speed;
      StoreSpeed(parsed.Speed, speed, c.FirstSpeedFailure);
      c.FirstSeconds = parsed.Seconds;
      c.Samples.push_back(SampleOf(parsed, speed));
      c.Steps.push_back(0);
      c.LineOf.push_back(0);
      previousSpeed = speed;
    } else if (parsed.Seconds != previousSeconds) {
      float speed;
      if (!StoreSpeed(parsed.Speed, speed, c.Failure)) {
        c.Stopped = Stop::SpeedOverflow;
        return;
      }
      const int32_t dt = SecondsInterval(parsed.Seconds, previousSeconds);
      if (c.Samples.size() == 1) c.SecondInterval = dt;
      c.Samples.push_back(SampleOf(parsed, speed));
      c.Steps.push_back(DistanceStep(speed, previousSpeed, dt));
      c.LineOf.push_back(c.Lines);
      previousSpeed = speed;
    }
    previousSeconds = parsed.Seconds;
    c.LastSeconds = parsed.Seconds;
    ++c.Lines;
    if (lineFeed == nullptr) return;
    p = lineFeed + 1;
  }
}

// Two chunks for every thread, so that a thread that is done early finds
// another.
std::size_t DefaultWindow(int threads, std::size_t chunkBytes) {
  const std::size_t chunks = 2 * static_cast<std::size_t>(threads);
  return chunkBytes > kLargestDefaultWindow / chunks ? kLargestDefaultWindow : chunks * chunkBytes;
}

class WindowedLoad {
 public:
  WindowedLoad(const ByteSource& source, const ParallelLoad& load, int32_t maxSamples, LoadedRun& run)
      : source_(source),
        pool_(std::max(load.Threads, 1)),
        chunkBytes_(std::max<std::size_t>(load.ChunkBytes, 1)),
        windowBytes_(load.WindowBytes > 0 ? load.WindowBytes : DefaultWindow(pool_.Threads(), chunkBytes_)),
        maxSamples_(maxSamples),
        buffer_(std::make_unique_for_overwrite<char[]>(kLongestCarry + windowBytes_ + 1)),
        run_(run),
        table_(run.Samples) {}

  void Load();

 private:
  ByteSource::Read ReadWindow();
  void CutChunks(std::size_t parseEnd, std::uint64_t windowStart, bool last, int readErrno, bool markEndsFirstLine);
  bool Settle();
  void AddDistances();
  void Fill();
  bool KeepTail(std::size_t parseEnd, std::size_t dataEnd, bool carried);

  const ByteSource& source_;
  WorkerPool pool_;
  const std::size_t chunkBytes_;
  const std::size_t windowBytes_;
  const int32_t maxSamples_;
  // The window: the unfinished line carried from the window before, then
  // the bytes read, then room for a NUL.
  std::unique_ptr<char[]> buffer_;
  std::size_t carry_ = 0;
  std::size_t carryKept_ = 0;  // its length without carriage returns
  std::uint64_t readAt_ = 0;   // the input's offset of the next read
  std::vector<ByteSource::Read> reads_;
  std::vector<Chunk> chunks_;
  std::size_t chunkCount_ = 0;

  // The pass in file order: the samples of each chunk that are kept,
  // Samples[First] to Samples[End - 1] of chunk From, and the error that
  // stops the load after them.
  struct Range {
    Chunk* From = nullptr;
    std::size_t First = 0;
    std::size_t End = 0;
    std::size_t Offset = 0;   // of Samples[First] among the window's samples
    int64_t LinesBefore = 0;  // lines of the input before the chunk
  };
  std::vector<Range> ranges_;
  std::size_t windowSamples_ = 0;
  std::optional<Error> failure_;
  std::vector<float> distances_;  // of the window's samples
  int64_t linesDone_ = 0;      // lines before the window
  bool referenceSet_ = false;  // the input's first line has been read
  int32_t lastSeconds_ = 0;    // of the last line read
  float lastSpeed_ = 0;        // of the last sample kept; the origin record's at first
  int64_t stored_ = 0;
  float running_ = 0;
  bool nonDecreasing_ = true;
  LoadedRun& run_;
  SampleTable table_;
};

void WindowedLoad::Load() {
  for (;;) {
    const std::uint64_t windowStart = readAt_ - carry_;
    const ByteSource::Read read = ReadWindow();
    const std::size_t dataEnd = carry_ + read.Bytes;
    const bool last = read.Bytes < windowBytes_;
    char* const b = buffer_.get();
    std::size_t parseEnd = 0;
    if (last) {
      parseEnd = dataEnd;
      b[dataEnd] = '\0';
    } else if (const void* lf = ::memrchr(b + carry_, kLineFeed, read.Bytes)) {
      parseEnd = static_cast<std::size_t>(static_cast<const char*>(lf) - b) + 1;
    }
    const bool carried = carry_ > 0;
    if (parseEnd > 0 || last) {
      CutChunks(parseEnd, windowStart, last, read.Errno, !carried && linesDone_ > 0);
      pool_.Run(chunkCount_, [this](std::size_t i) { ParseChunk(buffer_.get(), chunks_[i]); });
      const bool ended = Settle();
      AddDistances();
      if (failure_) throw *failure_;
      Fill();
      if (ended) break;
    }
    if (last) break;
    readAt_ += read.Bytes;
    if (KeepTail(parseEnd, dataEnd, carried)) break;
  }
  // An empty input reads as one empty line, which fails like any other.
  if (!referenceSet_) {
    try {
      (void)ParseLine({});
    } catch (Error& e) {
      e.SetLine(1);
      throw;
    }
  }
  table_.Finish();
  run_.DistancesNonDecreasing = nonDecreasing_;
}

// Reads up to a window's bytes after the carried line, in parts at once.
// The input ends where the first part falls short: at its end, or at a
// failed read.
ByteSource::Read WindowedLoad::ReadWindow() {
  char* const into = buffer_.get() + carry_;
  const std::size_t threads = static_cast<std::size_t>(pool_.Threads());
  const std::size_t part = std::max(kSmallestReadPart, (windowBytes_ + threads - 1) / threads);
  const std::size_t parts = (windowBytes_ + part - 1) / part;
  auto partSize = [&](std::size_t k) { return std::min(part, windowBytes_ - k * part); };
  reads_.assign(parts, {});
  pool_.Run(parts, [&](std::size_t k) { reads_[k] = source_.ReadAt(readAt_ + k * part, into + k * part, partSize(k)); });
  ByteSource::Read total;
  for (std::size_t k = 0; k < parts; ++k) {
    total.Bytes += reads_[k].Bytes;
    if (reads_[k].Bytes < partSize(k)) {
      total.Errno = reads_[k].Errno;
      break;
    }
  }
  return total;
}

// Cuts window bytes [0, parseEnd), whole lines, into chunks: a chunk ends
// at the first line start at or after the next multiple of the chunk size
// in the input. The last chunk of the input holds its last line, which may
// lack a line end, and the read error after it.
void WindowedLoad::CutChunks(std::size_t parseEnd, std::uint64_t windowStart, bool last, int readErrno,
                             bool markEndsFirstLine) {
  const char* const b = buffer_.get();
  chunkCount_ = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = parseEnd;
    const std::uint64_t next = ((windowStart + start) / chunkBytes_ + 1) * chunkBytes_;
    if (next - windowStart < parseEnd) {
      const std::size_t at = static_cast<std::size_t>(next - windowStart);
      const char* lf = FindByte(b + at - 1, b + parseEnd, kLineFeed);
      if (lf != nullptr && lf + 1 < b + parseEnd) end = static_cast<std::size_t>(lf + 1 - b);
    }
    if (chunkCount_ == chunks_.size()) chunks_.emplace_back();
    Chunk& c = chunks_[chunkCount_++];
    c.Begin = start;
    c.End = end;
    c.MarkEndsFirstLine = start > 0 || markEndsFirstLine;
    c.Last = last && end == parseEnd;
    c.ReadErrno = c.Last ? readErrno : 0;
    if (end == parseEnd) return;
    start = end;
  }
}

// Takes the chunks' lines in file order: keeps each candidate that starts a
// new second, counts the samples against the limit and finds the first line
// that stops the load, in failure_. True when an end-of-file mark ends the
// input.
bool WindowedLoad::Settle() {
  auto fail = [this](const Error& error, int64_t line) {
    failure_ = error;
    failure_->SetLine(line);
  };
  bool ended = false;
  int64_t lines = linesDone_;
  ranges_.clear();
  windowSamples_ = 0;
  for (std::size_t i = 0; i < chunkCount_; ++i) {
    Chunk& c = chunks_[i];
    std::size_t first = 0;
    std::size_t end = c.Samples.size();
    if (c.Lines > 0) {
      // The input's first line only sets the seconds reference.
      const bool keepsCandidate = referenceSet_ && c.FirstSeconds != lastSeconds_;
      referenceSet_ = true;
      if (keepsCandidate) {
        if (stored_ >= maxSamples_) {
          fail(TooManySamples(maxSamples_), lines + 1);
          end = 0;
        } else if (c.FirstSpeedFailure) {
          fail(*c.FirstSpeedFailure, lines + 1);
          end = 0;
        } else {
          c.Steps[0] = DistanceStep(c.Samples[0].Speed, lastSpeed_, SecondsInterval(c.FirstSeconds, lastSeconds_));
          ++stored_;
        }
      } else {
        first = 1;
        if (end > 1) c.Steps[1] = DistanceStep(c.Samples[1].Speed, lastSpeed_, c.SecondInterval);
      }
      if (!failure_) {
        const int64_t later = static_cast<int64_t>(end) - 1;
        if (stored_ + later > maxSamples_) {
          end = static_cast<std::size_t>(maxSamples_ - stored_ + 1);
          fail(TooManySamples(maxSamples_), lines + c.LineOf[end] + 1);
        } else {
          stored_ += later;
          if (c.Stopped == Stop::SpeedOverflow) {
            fail(stored_ >= maxSamples_ ? TooManySamples(maxSamples_) : *c.Failure, lines + c.Lines + 1);
          }
        }
      }
      if (end > first) lastSpeed_ = c.Samples[end - 1].Speed;
      lastSeconds_ = c.LastSeconds;
    }
    if (end > first) {
      ranges_.push_back({&c, first, end, windowSamples_, lines});
      windowSamples_ += end - first;
    }
    if (failure_) break;
    if (c.Stopped == Stop::Failure) {
      fail(*c.Failure, lines + c.Lines + 1);
      break;
    }
    if (c.Stopped == Stop::EndOfFile) {
      ended = true;
      break;
    }
    lines += c.Lines;
  }
  linesDone_ = lines;
  return ended;
}

// Adds up the running distance over the window's samples in file order,
// which only one thread can do, while the others have the system make room
// for them in the table. A distance beyond single precision stops the load
// at its line.
void WindowedLoad::AddDistances() {
  if (windowSamples_ == 0) return;
  distances_.resize(windowSamples_);
  const std::size_t prefaults =
      failure_ || windowSamples_ < kSamplesWorthSharing ? 0 : static_cast<std::size_t>(pool_.Threads() - 1);
  pool_.Run(1 + prefaults, [this, prefaults](std::size_t part) {
    if (part > 0) {
      table_.Prefault(windowSamples_, part - 1, prefaults);
      return;
    }
    float* out = distances_.data();
    float running = running_;
    bool nonDecreasing = nonDecreasing_;
    for (const Range& r : ranges_) {
      const Chunk& c = *r.From;
      for (std::size_t i = r.First; i < r.End; ++i) {
        const Extended exact = c.Steps[i] + running;
        const float distance = static_cast<float>(exact);
        if (!std::isfinite(distance)) [[unlikely]] {
          try {
            (void)ToSingle(exact);
          } catch (Error& e) {
            e.SetLine(r.LinesBefore + c.LineOf[i] + 1);
            throw;
          }
        }
        nonDecreasing = nonDecreasing && !(distance < running);
        running = distance;
        *out++ = distance;
      }
    }
    running_ = running;
    nonDecreasing_ = nonDecreasing;
  });
}

// Appends the window's samples to the table, each chunk's on a thread.
void WindowedLoad::Fill() {
  if (windowSamples_ == 0) return;
  auto put = [this](const Range& r, TSample* to) {
    const Chunk& c = *r.From;
    const float* distance = distances_.data() + r.Offset;
    for (std::size_t i = r.First; i < r.End; ++i) {
      TSample sample = c.Samples[i];
      sample.Distance = *distance++;
      *to++ = sample;
    }
  };
  if (TSample* table = table_.Extend(windowSamples_)) {
    if (windowSamples_ < kSamplesWorthSharing) {
      for (const Range& r : ranges_) put(r, table + r.Offset);
    } else {
      pool_.Run(ranges_.size(), [&](std::size_t k) { put(ranges_[k], table + ranges_[k].Offset); });
    }
    return;
  }
  // Beyond the room reserved: one sample at a time into the table's chunks.
  for (const Range& r : ranges_) {
    Chunk& c = *r.From;
    const float* distance = distances_.data() + r.Offset;
    for (std::size_t i = r.First; i < r.End; ++i) c.Samples[i].Distance = *distance++;
    table_.Append(c.Samples.data() + r.First, r.End - r.First);
  }
}

// Moves the unfinished line after the window's last line end to the front,
// where the next window's bytes follow it; or, when the window held no
// line end, leaves the line growing in place. True when the line opens
// with an end-of-file mark, which ends the input; throws when it has grown
// too long.
bool WindowedLoad::KeepTail(std::size_t parseEnd, std::size_t dataEnd, bool carried) {
  char* const b = buffer_.get();
  if (parseEnd > 0) {
    const std::size_t tail = dataEnd - parseEnd;
    std::memmove(b, b + parseEnd, tail);
    carry_ = tail;
    carryKept_ = tail - CountByte(b, b + tail, kCarriageReturn);
    if (tail > 0 && b[0] == kEndOfFileMark) return true;
  } else {
    if (!carried && linesDone_ > 0 && b[0] == kEndOfFileMark) return true;
    carryKept_ = (carried ? carryKept_ : 0) + (dataEnd - carry_) - CountByte(b + carry_, b + dataEnd, kCarriageReturn);
    carry_ = dataEnd;
  }
  if (carryKept_ > kMaxLineLength) throw LineReader::LineTooLongError(linesDone_ + 1);
  if (carry_ > kLongestCarry) carry_ = static_cast<std::size_t>(std::remove(b, b + carry_, kCarriageReturn) - b);
  return false;
}

}  // namespace

int LoadThreadsFor(int threads, std::size_t knownSize, std::size_t chunkBytes) {
  if (threads <= 1 || knownSize == 0) return 1;
  const std::size_t chunk = std::max<std::size_t>(chunkBytes, 1);
  const std::size_t chunks = knownSize / chunk + (knownSize % chunk != 0);
  return static_cast<int>(std::min(static_cast<std::size_t>(threads), chunks));
}

LoadedRun LoadRecordingInParallel(const ByteSource& source, std::size_t knownSize, const ParallelLoad& load,
                                  int32_t maxSamples) {
  LoadedRun run;
  ReserveFor(run.Samples, knownSize, maxSamples);
  WindowedLoad(source, load, maxSamples, run).Load();
  return run;
}

}  // namespace lenta
