/*
 * Goes through the samples of a run once and collects the events met on the way, each with its
 * first and last sample and the times, distances and top speed between them. Stops, running at
 * red, overspeed and falls of the auxiliary value last over a number of samples, so each has a
 * Stretch that is opened, fed and closed, and closing decides whether it was long or deep enough
 * to count. Gaps and changes of indication come from a single step and are emitted at once. Events
 * are therefore stored in the order they ended, and a final sort puts them in order of their
 * start.
 */
#include "analysis/Events.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "analysis/Limits.h"
#include "data/Arith.h"
#include "data/FixedText.h"
#include "data/NumberReading.h"

namespace lenta {
namespace {

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;
constexpr double kNoLimit = std::numeric_limits<double>::infinity();
// Recorded values are decimal texts held as singles, so a fall written as
// exactly the threshold can come out a few millionths of a unit short; this
// much slack keeps it in.
constexpr double kAuxFallSlack = 1e-4;

int64_t TimeOfDay(const TSample& s) { return int64_t{s.Minutes} * 60 + s.Seconds; }

// What an event keeps of the samples of its stretch while the stretch runs.
struct Stretch {
  int32_t First = 0;  // 0 while no stretch is open
  float MaxSpeed = 0;
  double LowestLimit = kNoLimit;
  double MaxExcess = -kNoLimit;

  bool Open() const { return First != 0; }
  void Begin(int32_t i) {
    First = i;
    // Starts below any speed, so the first Take sets it.
    MaxSpeed = -std::numeric_limits<float>::infinity();
    LowestLimit = kNoLimit;
    MaxExcess = -kNoLimit;
  }
  void Take(float speed, double limit) {
    MaxSpeed = std::max(MaxSpeed, speed);
    LowestLimit = std::min(LowestLimit, limit);
    // A sample without a limit has no excess, so it leaves MaxExcess alone.
    if (limit != kNoLimit) MaxExcess = std::max(MaxExcess, static_cast<double>(speed) - limit);
  }
};

// Holds references to the samples and settings, which must outlive it. Find moves the events out
// and leaves state behind, so each finder serves for one search.
class EventFinder {
 public:
  EventFinder(const std::vector<TSample>& samples, const EventSettings& settings)
      : samples_(samples), settings_(settings), t_(settings.Thresholds) {
    // Multiplied out once, so that Close can compare it directly with a difference of two AuxValue
    // readings.
    auxFallUnits_ = t_.AuxFall * kAuxUnitsPerScaleStep - kAuxFallSlack;
  }

  std::vector<Event> Find() {
    const int32_t count = static_cast<int32_t>(samples_.size());
    IndicationColour colour = IndicationColour::None;
    float previousSpeed = 0;
    double previousLimit = kNoLimit;
    for (int32_t i = 1; i < count; ++i) {
      const TSample& s = samples_[i];
      const IndicationColour before = colour;
      // Updated before the limit is looked up, because the limit depends on the colour in force at
      // this sample.
      colour = NextColour(colour, s.IndicationCode);
      double limit = kNoLimit;
      if (settings_.Limits != nullptr) {
        const double km = settings_.Km.KmOf(s.Distance, kmCursor_);
        // Where no limit is found, limit stays infinite, the mark for "none" in every test below.
        if (const auto found = settings_.Limits->LimitAt(km, colour, cursor_)) limit = *found;
      }
      // A negative speed is running backwards: every rule takes the size.
      const float speed = std::fabs(s.Speed);
      const bool slow = speed < t_.StopSpeed;

      Follow(stop_, EventKind::Stop, slow, i, speed, limit);
      // Slow samples are left out, so a stop in front of a red signal ends the red stretch, and
      // moving on at red begins another.
      Follow(red_, EventKind::Red, !slow && colour == IndicationColour::Red, i, speed, limit);
      if (settings_.Limits != nullptr) {
        // Strictly more than the margin: with a limit of 60 and a margin of 5, a speed of 65 is
        // not over but 65.1 is.
        const bool over = limit != kNoLimit && static_cast<double>(speed) - limit > t_.Margin;
        Follow(over_, EventKind::Overspeed, over, i, speed, limit);
      }
      // A rise of the auxiliary value ends a fall; the sample that rose
      // begins the next stretch.
      if (fall_.Open() && s.AuxValue > samples_[i - 1].AuxValue) Close(fall_, EventKind::AuxFall, i - 1);
      if (!fall_.Open()) fall_.Begin(i);
      fall_.Take(speed, limit);

      // The first sample has only the origin record before it, whose time
      // is not the run's.
      if (i > 1 && SecondsBetween(samples_[i - 1], s) > t_.GapMinSeconds) {
        // A gap consists of just the two samples around it, so both speeds and limits go in.
        Stretch gap;
        gap.Begin(i - 1);
        gap.Take(previousSpeed, previousLimit);
        gap.Take(speed, limit);
        Emit(gap, EventKind::Gap, i);
      }
      // Stored only after the gap test, which needs the values of the sample before.
      previousSpeed = speed;
      previousLimit = limit;

      // The first colour seen after None is no change and gives no event.
      if (before != IndicationColour::None && colour != before) {
        Stretch change;
        change.Begin(i);
        change.Take(speed, limit);
        Event& e = Emit(change, EventKind::Indication, i);
        e.FromColour = before;
        e.ToColour = colour;
      }
    }
    // Stretches that reach the end of the run were never closed by a later sample, so they end at
    // the last one.
    for (auto [stretch, kind] : {std::pair{&stop_, EventKind::Stop}, std::pair{&red_, EventKind::Red},
                                 std::pair{&over_, EventKind::Overspeed}, std::pair{&fall_, EventKind::AuxFall}}) {
      if (stretch->Open()) Close(*stretch, kind, count - 1);
    }
    std::sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
      // Events that start at the same sample are ordered by kind, so the result does not depend on
      // how the sort treats ties.
      return a.FirstSample != b.FirstSample ? a.FirstSample < b.FirstSample : a.Kind < b.Kind;
    });
    return std::move(events_);
  }

 private:
  // Keeps a stretch open while `holds`, and closes it at the sample before
  // the first one for which it does not.
  void Follow(Stretch& stretch, EventKind kind, bool holds, int32_t i, float speed, double limit) {
    if (holds) {
      if (!stretch.Open()) stretch.Begin(i);
      stretch.Take(speed, limit);
    } else if (stretch.Open()) {
      Close(stretch, kind, i - 1);
    }
  }

  void Close(Stretch& stretch, EventKind kind, int32_t last) {
    const TSample& first = samples_[stretch.First];
    const TSample& end = samples_[last];
    // Measured from the first sample to the last that held, so a stretch of a single sample lasts
    // 0 seconds. Red stretches have no minimum.
    const int64_t duration = SecondsBetween(first, end);
    bool counts = true;
    if (kind == EventKind::Stop) counts = duration >= t_.StopMinSeconds;
    if (kind == EventKind::Overspeed) counts = duration >= t_.OverspeedMinSeconds;
    if (kind == EventKind::AuxFall) {
      counts = static_cast<double>(first.AuxValue) - static_cast<double>(end.AuxValue) >= auxFallUnits_;
    }
    if (counts) {
      Event& e = Emit(stretch, kind, last);
      if (kind == EventKind::AuxFall) {
        e.AuxFrom = first.AuxValue;
        e.AuxTo = end.AuxValue;
      }
    }
    // Cleared even when the stretch was too short to count, so that the next one starts afresh.
    stretch.First = 0;
  }

  Event& Emit(const Stretch& stretch, EventKind kind, int32_t last) {
    const TSample& first = samples_[stretch.First];
    const TSample& end = samples_[last];
    // The reference returned is good only until the next Emit, which may move the vector's
    // storage; callers fill in their extra fields straight away.
    Event& e = events_.emplace_back();
    e.Kind = kind;
    e.FirstSample = stretch.First;
    e.LastSample = last;
    e.StartMinutes = first.Minutes;
    e.StartSeconds = first.Seconds;
    e.EndMinutes = end.Minutes;
    e.EndSeconds = end.Seconds;
    e.DurationSeconds = SecondsBetween(first, end);
    e.StartKm = settings_.Km.KmOf(first.Distance);
    e.EndKm = settings_.Km.KmOf(end.Distance);
    e.StartMetres = first.Distance;
    e.EndMetres = end.Distance;
    e.MaxSpeed = stretch.MaxSpeed;
    // Without any limit on the stretch, the event keeps its default Limit.
    if (stretch.LowestLimit != kNoLimit) e.Limit = stretch.LowestLimit;
    if (kind == EventKind::Overspeed) e.MaxExcess = stretch.MaxExcess;
    return e;
  }

  const std::vector<TSample>& samples_;
  const EventSettings& settings_;
  const EventThresholds& t_;
  double auxFallUnits_ = 0;
  Stretch stop_, red_, over_, fall_;
  SpeedLimits::Cursor cursor_;
  Calibration::Cursor kmCursor_;
  std::vector<Event> events_;
};

void AppendShortest(std::string& text, float value) {
  char buf[32];
  text.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

}  // namespace

std::string_view EventKindName(EventKind kind) {
  // Indexed by the enumerator's value, so the names must stand in the order of EventKind.
  constexpr std::string_view kNames[kEventKindCount] = {"stop", "red", "indication", "aux_fall", "overspeed", "gap"};
  return kNames[static_cast<int>(kind)];
}

KmCounting KmCountingOf(std::string_view startText, bool countUp) {
  return {static_cast<double>(ToSingle(LenientReal(startText))), countUp, nullptr};
}

int64_t SecondsBetween(const TSample& from, const TSample& to) {
  // From 23:59:50 to 00:00:10 the difference is 10 - 86390 = -86380, and adding a day gives 20.
  // Steps of a day or more show only their remainder, and a clock set back by 5 s reads as 86395
  // s.
  const int64_t difference = (TimeOfDay(to) - TimeOfDay(from)) % kSecondsPerDay;
  return difference < 0 ? difference + kSecondsPerDay : difference;
}

std::string EventDetail(const Event& event) {
  std::string text;
  // Changes and falls read as "from>to" and an overspeed as a signed excess such as "+7.3"; other
  // kinds give an empty text.
  switch (event.Kind) {
    case EventKind::Indication:
      text.append(ColourName(event.FromColour)).append(">").append(ColourName(event.ToColour));
      break;
    case EventKind::AuxFall:
      AppendShortest(text, event.AuxFrom);
      text += '>';
      AppendShortest(text, event.AuxTo);
      break;
    case EventKind::Overspeed:
      text += '+';
      text += FixedText(event.MaxExcess, 1);
      break;
    default:
      break;
  }
  return text;
}

std::vector<Event> FindEvents(const std::vector<TSample>& samples, const EventSettings& settings) {
  return EventFinder(samples, settings).Find();
}

}  // namespace lenta
