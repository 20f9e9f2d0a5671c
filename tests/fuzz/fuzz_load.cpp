// The loader on arbitrary recordings. A load either gives a sound table or
// one of the system's messages naming a line of the input; after a failure
// the run loaded before is unchanged. The same bytes read as a stream, in
// small blocks as a pipe delivers them and with no size known in advance,
// give the same outcome as read from memory whole, and the line reader cuts
// lines as a small reference of the line rules does, whole and in blocks.
// Everything is read from memory: no file, no system call per input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <memory>
#include <string_view>
#include <vector>

#include "chart/View.h"
#include "data/Error.h"
#include "data/LineReader.h"
#include "data/Loader.h"
#include "data/Run.h"
#include "scale/KmInit.h"

namespace {

using lenta::Error;
using lenta::ErrorKind;

[[noreturn]] void Fail(const char* what, size_t size) {
  std::fprintf(stderr, "fuzz_load: %s (input of %zu bytes)\n", what, size);
  std::abort();
}

constexpr std::string_view kFormerRun =
    "0#10#30#14#0#0#0\n"
    "12.5#10#30#15#1#2#3.5\n"
    "12.5#10#30#15#1#2#3.5\n"
    "13#10#31#0#3#2#4\n"
    "13.5#10#31#1#5#1#4.25\n";

// What the window holds after loading a run and drawing it once: the
// shared run and its view.
struct Held {
  std::shared_ptr<const lenta::Run> run;
  lenta::View view;
};

const Held& FormerState() {
  static const Held state = [] {
    Held s;
    s.view.Scale = lenta::kStartScale;
    lenta::KmInit(s.view, s.view.Scale, "12.5", true);
    s.view.ScrollOffset = -7;
    s.run = lenta::InstallRun(lenta::LoadRecordingBytes(kFormerRun));
    return s;
  }();
  return state;
}

bool SameSamples(const std::vector<lenta::TSample>& a, const std::vector<lenta::TSample>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(lenta::TSample)) == 0;
}

bool SameView(const lenta::View& a, const lenta::View& b) {
  return a.Scale == b.Scale && std::memcmp(&a.GridShift, &b.GridShift, sizeof a.GridShift) == 0 &&
         a.ScrollOffset == b.ScrollOffset &&
         std::memcmp(a.KmPosts.data(), b.KmPosts.data(), sizeof a.KmPosts) == 0;
}

bool SameState(const Held& a, const Held& b) {
  const lenta::Run& x = *a.run;
  const lenta::Run& y = *b.run;
  return SameSamples(x.Samples, y.Samples) && x.SampleCount == y.SampleCount &&
         x.DistancesNonDecreasing == y.DistancesNonDecreasing && SameView(a.view, b.view);
}

bool IsLoadMessage(ErrorKind kind, std::string_view m) {
  switch (kind) {
    case ErrorKind::Convert: {
      constexpr std::string_view tail = "' is not a valid integer value";
      if (m.empty() || m.front() != '\'') return false;
      return m.size() > tail.size() && m.substr(m.size() - tail.size()) == tail;
    }
    case ErrorKind::FloatOverflow:
      return m == "Floating point overflow";
    case ErrorKind::Limit:
      return m == "Line too long (over 1048576 bytes).";
    default:
      return false;
  }
}

// The outcome of one load, comparable across the two ways of reading.
struct Outcome {
  std::optional<lenta::Run> run;
  ErrorKind kind = ErrorKind::InOut;
  std::string message;
  int64_t line = 0;
};

template <class Load>
Outcome Attempt(Load load) {
  Outcome o;
  try {
    o.run = load();
  } catch (const Error& e) {
    o.kind = e.Kind();
    o.message = e.Message();
    o.line = e.Line();
  }
  return o;
}

bool SameOutcome(const Outcome& a, const Outcome& b) {
  if (a.run.has_value() != b.run.has_value()) return false;
  if (a.run) return SameSamples(a.run->Samples, b.run->Samples) && a.run->DistancesNonDecreasing == b.run->DistancesNonDecreasing;
  return a.kind == b.kind && a.message == b.message && a.line == b.line;
}

// The line rules, written plainly: the lines, and whether the one after
// them is too long.
struct ReferenceReading {
  std::vector<std::string> lines;
  bool tooLong = false;
};

ReferenceReading ReferenceLines(std::string_view b) {
  ReferenceReading r;
  std::vector<std::string>& lines = r.lines;
  std::string current;
  bool inLine = false;
  for (size_t i = 0; i < b.size(); ++i) {
    const char c = b[i];
    if (!inLine && !lines.empty() && c == '\x1A') return r;
    inLine = true;
    if (c == '\n') {
      lines.push_back(std::move(current));
      current.clear();
      inLine = false;
    } else if (c == '\r' && i + 1 < b.size() && b[i + 1] == '\n') {
      lines.push_back(std::move(current));
      current.clear();
      inLine = false;
      ++i;
    } else if (c != '\r') {
      current += c;
      if (current.size() > lenta::LineReader::kMaxLineLength) {
        r.tooLong = true;
        return r;
      }
    }
  }
  if (inLine) lines.push_back(std::move(current));
  return r;
}

void CheckLines(lenta::LineReader& reader, const ReferenceReading& expected, size_t size) {
  std::string_view line;
  size_t n = 0;
  try {
    while (reader.Next(line)) {
      if (n >= expected.lines.size() || line != expected.lines[n])
        Fail("LineReader cuts other lines than the line rules", size);
      ++n;
      if (reader.LineNumber() != static_cast<long long>(n)) Fail("LineReader numbers its lines wrongly", size);
    }
  } catch (const Error& e) {
    if (!expected.tooLong || n != expected.lines.size() || e.Line() != static_cast<int64_t>(n) + 1)
      Fail("LineReader refuses a line the line rules take", size);
    return;
  }
  if (n != expected.lines.size() || expected.tooLong) Fail("LineReader ends where the line rules do not", size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Tiny blocks make every line cross block boundaries at every offset.
  const size_t block = size > 0 ? 1 + data[0] % 48 : 1;
  const ReferenceReading lines = ReferenceLines(bytes);
  lenta::LineReader whole(bytes);
  CheckLines(whole, lines, size);
  lenta::LineReader inBlocks(bytes, block);
  CheckLines(inBlocks, lines, size);

  const Held& former = FormerState();
  Held state = former;
  const Outcome fromMemory = Attempt([&] { return lenta::LoadRecordingBytes(bytes); });
  if (fromMemory.run) {
    const lenta::Run& run = *fromMemory.run;
    if (run.Samples.empty() || run.SampleCount > lenta::MaxSamples() + 1 ||
        run.SampleCount != static_cast<int64_t>(run.Samples.size()))
      Fail("a load gives a table without its origin record or beyond the limit", size);
    const lenta::TSample zero{};
    if (std::memcmp(&run.Samples[0], &zero, sizeof zero) != 0) Fail("the origin record is not zero", size);
    bool nonDecreasing = true;
    for (size_t i = 2; i < run.Samples.size(); ++i) nonDecreasing &= !(run.Samples[i].Distance < run.Samples[i - 1].Distance);
    if (run.DistancesNonDecreasing && !nonDecreasing) Fail("the table claims ordered distances it does not have", size);
    lenta::Run copy = run;
    state.run = lenta::InstallRun(std::move(copy));
    const lenta::Run& installed = *state.run;
    if (installed.SampleCount != run.SampleCount || !SameSamples(installed.Samples, run.Samples) ||
        installed.DistancesNonDecreasing != run.DistancesNonDecreasing || !installed.Blocks.Covers(installed.Samples))
      Fail("InstallRun does not install the loaded run", size);
    if (!SameView(state.view, former.view)) Fail("a load changes the view settings", size);

    // A limit of exactly the samples stored changes nothing; one less
    // refuses the recording with the limit message.
    const int32_t stored = run.SampleCount - 1;
    if (stored > 0) {
      const Outcome atLimit = Attempt([&] { return lenta::LoadRecordingBytes(bytes, stored); });
      if (!SameOutcome(atLimit, fromMemory)) Fail("a load at its sample limit differs", size);
      const Outcome over = Attempt([&] { return lenta::LoadRecordingBytes(bytes, stored - 1); });
      if (over.run || over.kind != ErrorKind::Limit ||
          over.message != "The recording holds more than " + std::to_string(stored - 1) + " samples" || over.line < 2)
        Fail("a load beyond its sample limit does not fail with the limit message", size);
    }
  } else {
    if (!IsLoadMessage(fromMemory.kind, fromMemory.message))
      Fail("a load fails with a message the system does not have", size);
    const int64_t lineCount = std::count(bytes.begin(), bytes.end(), '\n') + 1;
    if (fromMemory.line < 1 || fromMemory.line > lineCount) Fail("a failed load names no line of the input", size);
    if (!SameState(state, former)) Fail("a failed load changes the former run", size);
  }

  const Outcome fromStream = Attempt([&] {
    lenta::LineReader stream(bytes, block);
    return lenta::LoadRecording(stream, 0, lenta::MaxSamples());
  });
  if (!SameOutcome(fromMemory, fromStream)) Fail("a stream and the same bytes in memory load differently", size);
  return 0;
}
