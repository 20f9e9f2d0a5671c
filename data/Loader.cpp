#include "data/Loader.h"

#include <cstdint>
#include <utility>

#include "data/Arith.h"
#include "data/ByteSource.h"
#include "data/DistanceStep.h"
#include "data/Error.h"
#include "data/InputFile.h"
#include "data/LineReader.h"
#include "data/ParallelLoader.h"
#include "data/ParseLine.h"
#include "data/SampleLimit.h"
#include "data/SampleTable.h"
#include "data/TerminatedLine.h"

namespace lenta {

namespace {

// Turns the parsed lines after the first into samples, in order.
class SampleMaker {
 public:
  SampleMaker(SampleTable& samples, int32_t previousSeconds, int32_t maxSamples)
      : samples_(samples), previousSeconds_(previousSeconds), maxSamples_(maxSamples) {}

  void Add(const ParsedLine& parsed) {
    if (parsed.Seconds == previousSeconds_) return;
    const int32_t dt = SecondsInterval(parsed.Seconds, previousSeconds_);
    previousSeconds_ = parsed.Seconds;

    if (samples_.Size() > static_cast<std::size_t>(maxSamples_)) throw TooManySamples(maxSamples_);
    TSample sample;
    sample.Speed = ToSingle(KmhOf(parsed.Speed));
    const float distance = ToSingle(DistanceStep(sample.Speed, previousSpeed_, dt) + runningDistance_);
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

Run LoadRecordingFile(const std::string& path) { return LoadRecordingFile(path, 1); }

Run LoadRecordingFile(const std::string& path, int threads, LoadProgress* progress) {
  return LoadRecordingFile(path, threads, progress, MaxSamples());
}

Run LoadRecordingFile(const std::string& path, int threads, LoadProgress* progress, int32_t maxSamples) {
  const InputFile file(path);
  const int used = LoadThreadsFor(threads, file.KnownSize());
  if (used > 1) {
    return LoadRecordingInParallel(FileBytes(file.Fd()), file.KnownSize(), ParallelLoadFor(used, file.KnownSize()),
                                   maxSamples, progress);
  }
  LineReader reader(file.Fd());
  reader.ReportTo(progress);
  return LoadRecording(reader, file.KnownSize(), maxSamples);
}

Run LoadRecordingBytes(std::string_view bytes) { return LoadRecordingBytes(bytes, MaxSamples()); }

Run LoadRecordingBytes(std::string_view bytes, int32_t maxSamples) {
  return LoadRecordingBytes(bytes, maxSamples, 1);
}

Run LoadRecordingBytes(std::string_view bytes, int32_t maxSamples, int threads) {
  const int used = LoadThreadsFor(threads, bytes.size());
  if (used > 1) {
    return LoadRecordingInParallel(MemoryBytes(bytes), bytes.size(), ParallelLoadFor(used, bytes.size()), maxSamples);
  }
  LineReader reader(bytes);
  return LoadRecording(reader, bytes.size(), maxSamples);
}

std::shared_ptr<const Run> InstallRun(Run&& run) {
  run.Blocks = SummariseSamples(run.Samples);
  return std::make_shared<const Run>(std::move(run));
}

}  // namespace lenta
