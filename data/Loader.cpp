#include "data/Loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "data/Arith.h"
#include "data/Error.h"
#include "data/LineReader.h"
#include "data/ParseLine.h"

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
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { ::close(fd_); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

Error TooManySamples(int32_t maxSamples) {
  return {ErrorKind::Limit, "The recording holds more than " + std::to_string(maxSamples) + " samples"};
}

// Reserves room for every sample that `byteCount` bytes can hold, up to the
// limit. Pages that the load never writes are never touched, so the slack
// costs address space only and the table does not have to move as it grows.
void ReserveFor(std::vector<TSample>& samples, std::size_t byteCount, int32_t maxSamples) {
  const std::size_t bound = byteCount / kShortestStoredLine + 1;
  const std::size_t limit = static_cast<std::size_t>(maxSamples);
  samples.reserve((bound < limit ? bound : limit) + 1);
}

// Grows by half when the reserve was not enough (a stream of unknown size).
void MakeRoom(std::vector<TSample>& samples, int32_t maxSamples) {
  if (samples.size() < samples.capacity()) return;
  const std::size_t most = static_cast<std::size_t>(maxSamples) + 1;
  std::size_t next = samples.capacity() + samples.capacity() / 2 + 16;
  if (next > most) next = most;
  samples.reserve(next);
}

TLoadedRun Load(LineReader& reader, std::size_t byteCount, int32_t maxSamples) {
  TLoadedRun run;
  std::vector<TSample>& samples = run.Samples;
  ReserveFor(samples, byteCount, maxSamples);
  long long lineNumber = 1;
  try {
    std::string_view line;
    // An empty file reads as one empty line, which fails like any other.
    if (!reader.Next(line)) line = {};
    int32_t previousSeconds = ParseLine(line).Seconds;

    float runningDistance = 0;
    float previousSpeed = 0;  // the origin record's
    bool nonDecreasing = true;
    for (;;) {
      // A read error belongs to the line being read.
      lineNumber = reader.LineNumber() + 1;
      if (!reader.Next(line)) break;
      const TParsedLine parsed = ParseLine(line);
      if (parsed.Seconds == previousSeconds) continue;
      int32_t dt = Wrap32(static_cast<int64_t>(parsed.Seconds) - previousSeconds);
      if (dt < 0) dt = Wrap32(dt + kSecondsWrap);
      previousSeconds = parsed.Seconds;

      if (samples.size() > static_cast<std::size_t>(maxSamples)) throw TooManySamples(maxSamples);
      TSample sample;
      sample.Speed = ToSingle(static_cast<Extended>(parsed.Speed) * kKmhPerMetrePerSecond);
      const Extended step =
          (static_cast<Extended>(sample.Speed) + previousSpeed) * dt / kTwiceKmhPerMetrePerSecond * kDistanceFactor;
      const float distance = ToSingle(step + runningDistance);
      if (distance < runningDistance) nonDecreasing = false;
      runningDistance = distance;
      previousSpeed = sample.Speed;
      sample.Distance = distance;
      sample.AuxValue = parsed.AuxValue;
      sample.IndicationCode = parsed.Code;
      sample.StepValue = parsed.Step;
      sample.Minutes = Low16(parsed.MinuteOfDay);
      sample.Seconds = Low16(parsed.Seconds);
      MakeRoom(samples, maxSamples);
      samples.push_back(sample);
    }
    run.DistancesNonDecreasing = nonDecreasing;
  } catch (Error& e) {
    e.SetLine(lineNumber);
    throw;
  }
  return run;
}

}  // namespace

TLoadedRun LoadRecordingFile(const std::string& path) {
  // An empty name, or one with a NUL inside, names no file the system could
  // open.
  if (path.empty() || path.find('\0') != std::string::npos) throw Error::FromErrno(EINVAL);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw Error::FromErrno(errno);
  FileDescriptor file(fd);

  struct stat info {};
  if (::fstat(fd, &info) != 0) throw Error::FromErrno(errno);
  if (S_ISDIR(info.st_mode)) throw Error::FromErrno(EISDIR);

  LineReader reader(fd);
  return Load(reader, S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0, kMaxSamples);
}

TLoadedRun LoadRecordingBytes(std::string_view bytes) { return LoadRecordingBytes(bytes, kMaxSamples); }

TLoadedRun LoadRecordingBytes(std::string_view bytes, int32_t maxSamples) {
  LineReader reader(bytes);
  return Load(reader, bytes.size(), maxSamples);
}

void InstallRun(RunState& state, TLoadedRun&& run) {
  state.Samples = std::move(run.Samples);
  state.SampleCount = static_cast<int32_t>(state.Samples.size());
  state.DistancesNonDecreasing = run.DistancesNonDecreasing;
}

}  // namespace lenta
