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
#include <utility>
#include <vector>

#include "data/Arith.h"
#include "data/DistanceChain.h"
#include "data/DistanceStep.h"
#include "data/Error.h"
#include "data/FindLineFeed.h"
#include "data/LineReader.h"
#include "data/LoadProgress.h"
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
// The shortest line that parses: "#0#0#0#0#0" and its line end.
constexpr std::size_t kShortestLine = 11;
// The unfinished line carried from one window to the next has its carriage
// returns dropped once it is longer than this, so that it never outgrows
// the room kept for it.
constexpr std::size_t kLongestCarry = 2 * kMaxLineLength;
// The room for the carried line at first; a longer one makes more.
constexpr std::size_t kFirstCarryRoom = std::size_t{64} << 10;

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

// A sample as a chunk keeps it: its distance is not known yet, and the
// place of TSample::Distance holds the line the sample came from. Plain
// data, so that room for many is taken without writing it.
struct KeptLine {
  float Speed;
  uint32_t Line;  // 0 the chunk's first
  float AuxValue;
  uint16_t IndicationCode;
  uint16_t StepValue;
  uint16_t Minutes;
  uint16_t Seconds;
};
static_assert(sizeof(KeptLine) == sizeof(TSample));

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
  // Kept[0] is the first line's sample, the candidate; the others belong
  // to the lines after it that start a new second.
  std::unique_ptr<KeptLine[]> Kept;
  // The step of each sample from the one before it in Kept. Steps[0] is
  // left to the pass in file order, and so is Steps[1] when the candidate
  // is not kept.
  std::unique_ptr<Extended[]> Steps;
  std::size_t Count = 0;     // of Kept and Steps
  std::size_t Room = 0;      // for Kept and Steps
  Extended LaterSteps = 0;   // the sum of Steps[2] onwards
  int32_t FirstSeconds = 0;  // of the first line
  int32_t LastSeconds = 0;   // of the last line read
  int32_t SecondInterval = 0;  // of Kept[1]
  std::optional<Error> FirstSpeedFailure;  // the candidate's speed is beyond single precision
  std::string Scratch;                     // a line without the carriage returns inside it

  // Makes room for every line of the chunk's bytes that can parse. On the
  // thread that cuts the chunks: the allocator would give every thread
  // that asks an arena of its own.
  void MakeRoom() {
    const std::size_t most = (End - Begin) / kShortestLine + 1;
    if (most > Room) {
      Kept = std::make_unique_for_overwrite<KeptLine[]>(most);
      Steps = std::make_unique_for_overwrite<Extended[]>(most);
      Room = most;
    }
  }

  void Clear() {
    Lines = 0;
    Stopped = Stop::None;
    Failure.reset();
    Count = 0;
    LaterSteps = 0;
    FirstSpeedFailure.reset();
  }

  void Fail(const Error& error) {
    Stopped = Stop::Failure;
    Failure = error;
  }
};

// The error of a recorded speed whose km/h lie beyond single precision.
[[gnu::noinline]] Error SpeedError(Extended kmh) {
  try {
    (void)ToSingle(kmh);
  } catch (const Error& e) {
    return e;
  }
  return Error::Overflow();
}

// The recorded speed in km/h stored in single precision; false when it lies
// beyond, with `failure` the error that storing it gives.
inline bool StoreSpeed(float metresPerSecond, float& speed, std::optional<Error>& failure) {
  const Extended exact = KmhOf(metresPerSecond);
  speed = static_cast<float>(exact);
  if (std::isfinite(speed)) [[likely]] {
    return true;
  }
  failure = SpeedError(exact);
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
  // Most inputs hold no carriage return at all, and their lines need no
  // search for one.
  const bool crs = FindByte(p, end, kCarriageReturn) != nullptr;
  // The counts and the last values live here while the lines are read,
  // where no store to the chunk's arrays can touch them.
  uint32_t lines = 0;
  std::size_t count = 0;
  KeptLine* const kept = c.Kept.get();
  Extended* const steps = c.Steps.get();
  auto keep = [&](const ParsedLine& parsed, float speed, Extended step) {
    kept[count] = {speed, lines, parsed.AuxValue, parsed.Code, parsed.Step, Low16(parsed.MinuteOfDay),
                   Low16(parsed.Seconds)};
    steps[count] = step;
    ++count;
  };
  int32_t previousSeconds = 0;
  float previousSpeed = 0;
  Extended laterSteps = 0;
  for (;;) {
    if (p == end) {
      if (c.ReadErrno != 0) c.Fail(Error::FromErrno(c.ReadErrno));
      break;
    }
    if (*p == kEndOfFileMark && (lines > 0 || c.MarkEndsFirstLine)) {
      c.Stopped = Stop::EndOfFile;
      break;
    }
    const char* lineFeed = FindLineFeed({p, static_cast<std::size_t>(end - p)});
    const char* rawEnd = lineFeed != nullptr ? lineFeed : end;
    std::string_view line(p, static_cast<std::size_t>(rawEnd - p));
    // No carriage return is part of a line: one before the line feed
    // belongs to the line end, any other is dropped.
    const char* cr = crs ? FindByte(p, rawEnd, kCarriageReturn) : nullptr;
    const bool onlyAtTheEnd = cr != nullptr && cr + 1 == rawEnd;
    const std::size_t length =
        cr == nullptr ? line.size() : line.size() - (onlyAtTheEnd ? 1 : CountByte(cr, rawEnd, kCarriageReturn));
    if (length > kMaxLineLength) {
      c.Fail(LineReader::LineTooLongError(0));
      break;
    }
    // The line that a failed read cut short.
    if (lineFeed == nullptr && c.ReadErrno != 0) {
      c.Fail(Error::FromErrno(c.ReadErrno));
      break;
    }
    if (onlyAtTheEnd) {
      line.remove_suffix(1);
    } else if (cr != nullptr) {
      c.Scratch.assign(p, cr);
      std::copy_if(cr, rawEnd, std::back_inserter(c.Scratch), [](char b) { return b != kCarriageReturn; });
      line = c.Scratch;
    }

    ParsedLine parsed;
    if (!ParseTerminatedLineQuickly(line, parsed)) [[unlikely]] {
      try {
        parsed = ParseLine(line);
      } catch (const Error& e) {
        c.Fail(e);
        break;
      }
    }
    if (lines == 0) {
      float speed;
      StoreSpeed(parsed.Speed, speed, c.FirstSpeedFailure);
      c.FirstSeconds = parsed.Seconds;
      keep(parsed, speed, 0);
      previousSpeed = speed;
    } else if (parsed.Seconds != previousSeconds) {
      float speed;
      if (!StoreSpeed(parsed.Speed, speed, c.Failure)) {
        c.Stopped = Stop::SpeedOverflow;
        break;
      }
      const int32_t dt = SecondsInterval(parsed.Seconds, previousSeconds);
      const Extended step = DistanceStep(speed, previousSpeed, dt);
      if (count == 1) {
        c.SecondInterval = dt;
      } else {
        laterSteps += step;
      }
      keep(parsed, speed, step);
      previousSpeed = speed;
    }
    previousSeconds = parsed.Seconds;
    ++lines;
    if (lineFeed == nullptr) break;
    p = lineFeed + 1;
  }
  c.Lines = lines;
  c.Count = count;
  c.LastSeconds = previousSeconds;
  c.LaterSteps = laterSteps;
}

// Two chunks for every thread, so that a thread that is done early finds
// another.
std::size_t DefaultWindow(int threads, std::size_t chunkBytes) {
  const std::size_t chunks = 2 * static_cast<std::size_t>(threads);
  return chunkBytes > kLargestDefaultWindow / chunks ? kLargestDefaultWindow : chunks * chunkBytes;
}

class WindowedLoad {
 public:
  WindowedLoad(const ByteSource& source, std::size_t knownSize, const ParallelLoad& load, int32_t maxSamples,
               LoadProgress* progress, Run& run)
      : source_(source),
        progress_(progress),
        pool_(std::max(load.Threads, 1)),
        chunkBytes_(std::max<std::size_t>(load.ChunkBytes, 1)),
        windowBytes_(load.WindowBytes > 0 ? load.WindowBytes : DefaultWindow(pool_.Threads(), chunkBytes_)),
        maxSamples_(maxSamples),
        readPart_(std::max(kSmallestReadPart,
                           (windowBytes_ + static_cast<std::size_t>(pool_.Threads()) - 1) /
                               static_cast<std::size_t>(pool_.Threads()))),
        bufferSize_(kFirstCarryRoom + windowBytes_ + 1),
        buffer_(std::make_unique_for_overwrite<char[]>(bufferSize_)),
        knownSize_(knownSize),
        run_(run),
        table_(run.Samples) {}

  void Load();

 private:
  std::size_t ReadParts() const;
  std::size_t ReadPartSize(std::size_t k) const;
  void ReadPart(std::size_t k);
  ByteSource::Read WindowRead() const;
  void CutChunks(std::size_t parseEnd, std::uint64_t windowStart, bool last, int readErrno, bool markEndsFirstLine);
  bool Settle();
  void AddDistances();
  void FillAndRead(bool read);
  bool KeepTail(std::size_t parseEnd, std::size_t dataEnd, bool carried);

  const ByteSource& source_;
  LoadProgress* const progress_;
  WorkerPool pool_;
  const std::size_t chunkBytes_;
  const std::size_t windowBytes_;
  const int32_t maxSamples_;
  const std::size_t readPart_;  // bytes read by one thread
  // The window: the unfinished line carried from the window before, then
  // the bytes read, then room for a NUL.
  std::size_t bufferSize_;
  std::unique_ptr<char[]> buffer_;
  std::size_t carry_ = 0;
  std::size_t carryKept_ = 0;  // its length without carriage returns
  std::uint64_t readAt_ = 0;   // the input's offset of the next read
  std::vector<ByteSource::Read> reads_;
  std::vector<Chunk> chunks_;
  std::size_t chunkCount_ = 0;

  // What the pass in file order keeps: Kept[First] to Kept[End - 1] of
  // chunk From, for each chunk up to the first that stops the load, and
  // the error that stops it.
  struct Range {
    Chunk* From = nullptr;
    std::size_t First = 0;
    std::size_t End = 0;
    std::size_t Offset = 0;   // of Kept[First] among the window's samples
    int64_t LinesBefore = 0;  // lines of the input before the chunk
    Extended StepSum = 0;     // of the steps kept, near enough for a guess
  };
  std::vector<Range> ranges_;
  std::size_t windowSamples_ = 0;
  std::optional<Error> failure_;
  // The window's distances: a part of the chain for each range.
  std::vector<float> distances_;
  std::vector<ChainPart> chainParts_;
  DistanceChain chain_;
  const std::size_t knownSize_;
  std::size_t windowBytesParsed_ = 0;
  std::size_t prefaulted_ = 0;  // the table's room is backed up to this sample
  TSample* extended_ = nullptr;  // the window's room in the table, or nullptr: beyond the reserve
  int64_t linesDone_ = 0;      // lines before the window
  bool referenceSet_ = false;  // the input's first line has been read
  int32_t lastSeconds_ = 0;    // of the last line read
  float lastSpeed_ = 0;        // of the last sample kept; the origin record's at first
  int64_t stored_ = 0;
  float running_ = 0;
  bool nonDecreasing_ = true;
  Run& run_;
  SampleTable table_;
};

void WindowedLoad::Load() {
  FillAndRead(true);
  for (;;) {
    const std::uint64_t windowStart = readAt_ - carry_;
    const ByteSource::Read read = WindowRead();
    if (progress_ != nullptr) progress_->Read(read.Bytes);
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
    bool more = !last;
    windowSamples_ = 0;
    if (parseEnd > 0 || last) {
      CutChunks(parseEnd, windowStart, last, read.Errno, !carried && linesDone_ > 0);
      windowBytesParsed_ = parseEnd;
      pool_.Run(chunkCount_, [this](std::size_t i) { ParseChunk(buffer_.get(), chunks_[i]); });
      if (Settle()) more = false;
      AddDistances();
      if (failure_) throw *failure_;
    }
    // The line after the window's last line end, which comes after all the
    // window's lines and their errors.
    if (more) {
      readAt_ += read.Bytes;
      if (KeepTail(parseEnd, dataEnd, carried)) more = false;
    }
    FillAndRead(more);
    if (!more) break;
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

// A window is read in parts at once, into the buffer after the carried
// line. The input ends where the first part falls short: at its end, or at
// a failed read.
std::size_t WindowedLoad::ReadParts() const { return (windowBytes_ + readPart_ - 1) / readPart_; }

std::size_t WindowedLoad::ReadPartSize(std::size_t k) const { return std::min(readPart_, windowBytes_ - k * readPart_); }

void WindowedLoad::ReadPart(std::size_t k) {
  const std::size_t at = k * readPart_;
  reads_[k] = source_.ReadAt(readAt_ + at, buffer_.get() + carry_ + at, ReadPartSize(k));
}

ByteSource::Read WindowedLoad::WindowRead() const {
  ByteSource::Read total;
  for (std::size_t k = 0; k < reads_.size(); ++k) {
    total.Bytes += reads_[k].Bytes;
    if (reads_[k].Bytes < ReadPartSize(k)) {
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
    c.MakeRoom();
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
    std::size_t end = c.Count;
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
          c.Steps[0] = DistanceStep(c.Kept[0].Speed, lastSpeed_, SecondsInterval(c.FirstSeconds, lastSeconds_));
          ++stored_;
        }
      } else {
        first = 1;
        if (end > 1) c.Steps[1] = DistanceStep(c.Kept[1].Speed, lastSpeed_, c.SecondInterval);
      }
      if (!failure_) {
        const int64_t later = static_cast<int64_t>(end) - 1;
        if (stored_ + later > maxSamples_) {
          end = static_cast<std::size_t>(maxSamples_ - stored_ + 1);
          fail(TooManySamples(maxSamples_), lines + c.Kept[end].Line + 1);
        } else {
          stored_ += later;
          if (c.Stopped == Stop::SpeedOverflow) {
            fail(stored_ >= maxSamples_ ? TooManySamples(maxSamples_) : *c.Failure, lines + c.Lines + 1);
          }
        }
      }
      if (end > first) lastSpeed_ = c.Kept[end - 1].Speed;
      lastSeconds_ = c.LastSeconds;
    }
    if (end > first) {
      Extended sum = c.LaterSteps;
      if (end > 1) sum += c.Steps[1];
      if (first == 0) sum += c.Steps[0];
      ranges_.push_back({&c, first, end, windowSamples_, lines, sum});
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
// its parts on all threads at once as DistanceChain explains, while the
// threads left over have the system make room for the samples in the
// table. A distance beyond single precision stops the load at its line.
void WindowedLoad::AddDistances() {
  if (windowSamples_ == 0) return;
  distances_.resize(windowSamples_);
  chainParts_.clear();
  for (const Range& r : ranges_) {
    chainParts_.push_back({r.From->Steps.get() + r.First, r.End - r.First, r.StepSum, distances_.data() + r.Offset});
  }
  chain_.Begin(chainParts_, running_);
  if (windowSamples_ >= kSamplesWorthSharing) {
    // Room for the window's samples; after the first window, for as many
    // samples as the whole input holds at its rate, so that all threads
    // share the system's work of making it.
    const std::size_t from = std::max(prefaulted_, table_.Size());
    std::size_t to = table_.Size() + windowSamples_;
    if (prefaulted_ == 0 && windowBytesParsed_ > 0) {
      const double rate = static_cast<double>(windowSamples_) / static_cast<double>(windowBytesParsed_);
      to = std::max(to, static_cast<std::size_t>(rate * static_cast<double>(knownSize_)));
    }
    const SampleTable::Pages pages = failure_ ? SampleTable::Pages{} : table_.ReservedPages(from, to);
    const std::size_t prefaults = pages.Bytes > 0 ? static_cast<std::size_t>(pool_.Threads()) : 0;
    if (prefaults > 0) prefaulted_ = to;
    // One more part makes room for the samples in the table.
    const std::size_t parts = chainParts_.size();
    pool_.Run(parts + prefaults + 1, [&](std::size_t k) {
      if (k < parts) {
        chain_.AddUpGuessed(k);
      } else if (k < parts + prefaults) {
        SampleTable::Prefault(pages, k - parts, prefaults);
      } else if (!failure_) {
        extended_ = table_.Extend(windowSamples_);
      }
    });
  } else if (!failure_) {
    extended_ = table_.Extend(windowSamples_);
  }
  const ChainEnd end = chain_.Finish();
  if (end.FailedPart != ChainEnd::kNone) {
    const Range& r = ranges_[end.FailedPart];
    try {
      (void)ToSingle(end.FailedSum);
    } catch (Error& e) {
      e.SetLine(r.LinesBefore + r.From->Kept[r.First + end.FailedStep].Line + 1);
      throw;
    }
  }
  running_ = end.Distance;
  nonDecreasing_ = nonDecreasing_ && end.NonDecreasing;
}

// Appends the window's samples to the table, each chunk's on a thread,
// and with `read` reads the next window meanwhile.
void WindowedLoad::FillAndRead(bool read) {
  // The distances of range k are its part's plus its shift, each sum exact;
  // without a shift they stay as they are, to the sign of a zero.
  auto put = [this](std::size_t k, TSample* to) {
    const Range& r = ranges_[k];
    const float* distance = distances_.data() + r.Offset;
    const float shift = chainParts_[k].Shift;
    const KeptLine* from = r.From->Kept.get() + r.First;
    for (std::size_t i = 0, n = r.End - r.First; i < n; ++i) {
      const KeptLine& kept = from[i];
      TSample& sample = to[i];
      sample.Speed = kept.Speed;
      sample.Distance = shift == 0 ? distance[i] : distance[i] + shift;
      sample.AuxValue = kept.AuxValue;
      sample.IndicationCode = kept.IndicationCode;
      sample.StepValue = kept.StepValue;
      sample.Minutes = kept.Minutes;
      sample.Seconds = kept.Seconds;
    }
  };
  TSample* const table = windowSamples_ > 0 ? std::exchange(extended_, nullptr) : nullptr;
  if (windowSamples_ > 0 && table == nullptr) {
    // Beyond the room reserved: one sample at a time into the table's chunks.
    std::vector<TSample> samples;
    for (std::size_t k = 0; k < ranges_.size(); ++k) {
      samples.resize(ranges_[k].End - ranges_[k].First);
      put(k, samples.data());
      table_.Append(samples.data(), samples.size());
    }
  }
  const std::size_t puts = table != nullptr ? ranges_.size() : 0;
  if (table != nullptr && windowSamples_ < kSamplesWorthSharing) {
    for (std::size_t k = 0; k < puts; ++k) put(k, table + ranges_[k].Offset);
  }
  const std::size_t shared = table != nullptr && windowSamples_ >= kSamplesWorthSharing ? puts : 0;
  reads_.assign(read ? ReadParts() : 0, {});
  pool_.Run(shared + reads_.size(), [&](std::size_t k) {
    if (k < shared) {
      put(k, table + ranges_[k].Offset);
    } else {
      ReadPart(k - shared);
    }
  });
  windowSamples_ = 0;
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
  // Room for the carried line, the next window and its NUL.
  if (carry_ + windowBytes_ + 1 > bufferSize_) {
    const std::size_t size = std::max(2 * bufferSize_, carry_ + windowBytes_ + 1);
    std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(size);
    std::memcpy(larger.get(), b, carry_);
    buffer_ = std::move(larger);
    bufferSize_ = size;
  }
  return false;
}

}  // namespace

int LoadThreadsFor(int threads, std::size_t knownSize, std::size_t chunkBytes) {
  if (threads <= 1 || knownSize == 0) return 1;
  const std::size_t chunk = std::max<std::size_t>(chunkBytes, 1);
  const std::size_t chunks = knownSize / chunk + (knownSize % chunk != 0);
  return static_cast<int>(std::min(static_cast<std::size_t>(threads), chunks));
}

ParallelLoad ParallelLoadFor(int threads, std::size_t knownSize) {
  constexpr std::size_t kSmallestChunk = std::size_t{16} << 10;
  // Chunks enough for a thread that another process holds up to leave its
  // share to the others.
  constexpr std::size_t kChunksPerThread = 8;
  constexpr std::size_t kShareOfTheInput = 32;
  const std::size_t chunks = kChunksPerThread * static_cast<std::size_t>(std::max(threads, 1));
  const std::size_t chunk = std::clamp(knownSize / kShareOfTheInput / chunks, kSmallestChunk, ParallelLoad::kDefaultChunkBytes);
  return {.Threads = threads, .ChunkBytes = chunk, .WindowBytes = chunks * chunk};
}

Run LoadRecordingInParallel(const ByteSource& source, std::size_t knownSize, const ParallelLoad& load,
                                  int32_t maxSamples, LoadProgress* progress) {
  Run run;
  ReserveFor(run.Samples, knownSize, maxSamples);
  WindowedLoad(source, knownSize, load, maxSamples, progress, run).Load();
  run.SampleCount = static_cast<int32_t>(run.Samples.size());
  return run;
}

}  // namespace lenta
