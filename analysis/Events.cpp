#include "analysis/Events.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "analysis/RunParts.h"

#include "analysis/Limits.h"
#include "data/Arith.h"
#include "data/FixedText.h"
#include "data/NumberReading.h"
#include "data/WorkerPool.h"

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
    MaxSpeed = -std::numeric_limits<float>::infinity();
    LowestLimit = kNoLimit;
    MaxExcess = -kNoLimit;
  }
  void Take(float speed, double limit) {
    MaxSpeed = std::max(MaxSpeed, speed);
    LowestLimit = std::min(LowestLimit, limit);
    if (limit != kNoLimit) MaxExcess = std::max(MaxExcess, static_cast<double>(speed) - limit);
  }
  // Takes what `later` took of the samples after this stretch's: the same
  // as taking them here, as a maximum or minimum that starts from its
  // Begin keeps the first of equal values and never holds a NaN.
  void Join(const Stretch& later) {
    MaxSpeed = std::max(MaxSpeed, later.MaxSpeed);
    LowestLimit = std::min(LowestLimit, later.LowestLimit);
    MaxExcess = std::max(MaxExcess, later.MaxExcess);
  }
};

// The stretches that can run over many samples, in the order they are kept.
enum Kept { kStop, kRed, kOver, kFall, kKeptCount };
constexpr EventKind kKeptKinds[kKeptCount] = {EventKind::Stop, EventKind::Red, EventKind::Overspeed,
                                              EventKind::AuxFall};

// How a part of the run meets its neighbours: for each kept stretch, the
// one that went on from the part before (Head, Open from the part's first
// sample) up to the sample where it closed, and the one still open at the
// part's end that began in it (Tail).
struct PartEnds {
  std::array<Stretch, kKeptCount> Head;
  std::array<int32_t, kKeptCount> HeadLast{};  // -1 while the head runs through the part
  std::array<Stretch, kKeptCount> Tail;
};

// How a part of the run begins: the colour after the sample before it, and
// which kept stretches go on from that sample.
struct PartStart {
  int32_t From = 1;
  int32_t To = 1;
  IndicationColour Colour = IndicationColour::None;
};

class EventRules {
 public:
  EventRules(const std::vector<TSample>& samples, const EventSettings& settings)
      : samples_(samples), settings_(settings), t_(settings.Thresholds) {
    auxFallUnits_ = t_.AuxFall * kAuxUnitsPerScaleStep - kAuxFallSlack;
  }

  const TSample& At(int32_t i) const { return samples_[static_cast<size_t>(i)]; }
  const EventSettings& Settings() const { return settings_; }
  const EventThresholds& Thresholds() const { return t_; }

  // The limit at sample `s` under `colour`, the lookups carried on along a
  // walk by the cursors.
  double LimitOf(const TSample& s, IndicationColour colour, SpeedLimits::Cursor& cursor,
                 Calibration::Cursor& kmCursor) const {
    if (settings_.Limits == nullptr) return kNoLimit;
    const double km = settings_.Km.KmOf(s.Distance, kmCursor);
    if (const auto found = settings_.Limits->LimitAt(km, colour, cursor)) return *found;
    return kNoLimit;
  }

  bool Slow(float speed) const { return speed < t_.StopSpeed; }
  bool Over(float speed, double limit) const {
    return limit != kNoLimit && static_cast<double>(speed) - limit > t_.Margin;
  }

  // Ends `stretch` at sample `last`, adding its event to `events` where it
  // counts as one.
  void Close(Stretch& stretch, EventKind kind, int32_t last, std::vector<Event>& events) const {
    const TSample& first = At(stretch.First);
    const TSample& end = At(last);
    const int64_t duration = SecondsBetween(first, end);
    bool counts = true;
    if (kind == EventKind::Stop) counts = duration >= t_.StopMinSeconds;
    if (kind == EventKind::Overspeed) counts = duration >= t_.OverspeedMinSeconds;
    if (kind == EventKind::AuxFall) {
      counts = static_cast<double>(first.AuxValue) - static_cast<double>(end.AuxValue) >= auxFallUnits_;
    }
    if (counts) {
      Event& e = Emit(stretch, kind, last, events);
      if (kind == EventKind::AuxFall) {
        e.AuxFrom = first.AuxValue;
        e.AuxTo = end.AuxValue;
      }
    }
    stretch.First = 0;
  }

  Event& Emit(const Stretch& stretch, EventKind kind, int32_t last, std::vector<Event>& events) const {
    const TSample& first = At(stretch.First);
    const TSample& end = At(last);
    Event& e = events.emplace_back();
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
    if (stretch.LowestLimit != kNoLimit) e.Limit = stretch.LowestLimit;
    if (kind == EventKind::Overspeed) e.MaxExcess = stretch.MaxExcess;
    return e;
  }

 private:
  const std::vector<TSample>& samples_;
  const EventSettings& settings_;
  const EventThresholds& t_;
  double auxFallUnits_ = 0;
};

void SortEvents(std::vector<Event>& events) {
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.FirstSample != b.FirstSample ? a.FirstSample < b.FirstSample : a.Kind < b.Kind;
  });
}

// Finds the events of samples From .. To - 1. The stretches that went on
// from the sample before the part, and those still open at its end, are
// left in `ends` for the parts to be joined; the events of the others go
// to `events`, unsorted.
class EventFinder {
 public:
  EventFinder(const EventRules& rules, const PartStart& part) : rules_(rules), part_(part) {}

  void Find(std::vector<Event>& events, PartEnds& ends) {
    events_ = &events;
    ends_ = &ends;
    const EventThresholds& t = rules_.Thresholds();
    const bool withLimits = rules_.Settings().Limits != nullptr;
    IndicationColour colour = part_.Colour;
    float previousSpeed = 0;
    double previousLimit = kNoLimit;
    ends.HeadLast.fill(-1);
    if (part_.From > 1) {
      // What the sample before the part leaves open goes on here.
      const TSample& before = rules_.At(part_.From - 1);
      previousSpeed = std::fabs(before.Speed);
      previousLimit = rules_.LimitOf(before, colour, cursor_, kmCursor_);
      const bool slow = rules_.Slow(previousSpeed);
      if (slow) Continue(kStop);
      if (!slow && colour == IndicationColour::Red) Continue(kRed);
      if (withLimits && rules_.Over(previousSpeed, previousLimit)) Continue(kOver);
      Continue(kFall);
    }
    for (int32_t i = part_.From; i < part_.To; ++i) {
      const TSample& s = rules_.At(i);
      const IndicationColour before = colour;
      colour = NextColour(colour, s.IndicationCode);
      const double limit = rules_.LimitOf(s, colour, cursor_, kmCursor_);
      // A negative speed is running backwards: every rule takes the size.
      const float speed = std::fabs(s.Speed);
      const bool slow = rules_.Slow(speed);

      Follow(kStop, slow, i, speed, limit);
      Follow(kRed, !slow && colour == IndicationColour::Red, i, speed, limit);
      if (withLimits) Follow(kOver, rules_.Over(speed, limit), i, speed, limit);
      // A rise of the auxiliary value ends a fall; the sample that rose
      // begins the next stretch.
      Stretch& fall = open_[kFall];
      if (fall.Open() && s.AuxValue > rules_.At(i - 1).AuxValue) Close(kFall, i - 1);
      if (!fall.Open()) fall.Begin(i);
      fall.Take(speed, limit);

      // The first sample has only the origin record before it, whose time
      // is not the run's.
      if (i > 1 && SecondsBetween(rules_.At(i - 1), s) > t.GapMinSeconds) {
        Stretch gap;
        gap.Begin(i - 1);
        gap.Take(previousSpeed, previousLimit);
        gap.Take(speed, limit);
        rules_.Emit(gap, EventKind::Gap, i, events);
      }
      previousSpeed = speed;
      previousLimit = limit;

      if (before != IndicationColour::None && colour != before) {
        Stretch change;
        change.Begin(i);
        change.Take(speed, limit);
        Event& e = rules_.Emit(change, EventKind::Indication, i, events);
        e.FromColour = before;
        e.ToColour = colour;
      }
    }
    for (int k = 0; k < kKeptCount; ++k) {
      if (!open_[k].Open()) continue;
      if (continued_[k]) {
        ends.Head[k] = open_[k];
      } else {
        ends.Tail[k] = open_[k];
      }
    }
  }

 private:
  // Opens stretch k as the one that goes on from before the part.
  void Continue(int k) {
    open_[k].Begin(part_.From);
    continued_[k] = true;
  }

  // Keeps stretch k open while `holds`, and closes it at the sample before
  // the first one for which it does not.
  void Follow(int k, bool holds, int32_t i, float speed, double limit) {
    Stretch& stretch = open_[k];
    if (holds) {
      if (!stretch.Open()) stretch.Begin(i);
      stretch.Take(speed, limit);
    } else if (stretch.Open()) {
      Close(k, i - 1);
    }
  }

  void Close(int k, int32_t last) {
    if (continued_[k]) {
      // Its first sample lies before the part: the join closes it.
      ends_->Head[k] = open_[k];
      ends_->HeadLast[k] = last;
      open_[k].First = 0;
      continued_[k] = false;
      return;
    }
    rules_.Close(open_[k], kKeptKinds[k], last, *events_);
  }

  const EventRules& rules_;
  const PartStart part_;
  std::array<Stretch, kKeptCount> open_;
  std::array<bool, kKeptCount> continued_{};
  SpeedLimits::Cursor cursor_;
  Calibration::Cursor kmCursor_;
  std::vector<Event>* events_ = nullptr;
  PartEnds* ends_ = nullptr;
};

// The parts of a run whose events are found on several threads: enough
// for every thread to take a few, and none so small that its border costs
// more than its samples.
constexpr size_t kPartsPerThread = 16;
constexpr size_t kSmallestPart = size_t{1} << 15;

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
  return FindEvents(samples, settings, 1);
}

std::vector<Event> FindEvents(const std::vector<TSample>& samples, const EventSettings& settings, int threads,
                              size_t partSamples) {
  const EventRules rules(samples, settings);
  const size_t count = samples.size();
  if (partSamples == 0) {
    const size_t wanted = static_cast<size_t>(std::max(threads, 1)) * kPartsPerThread;
    partSamples = threads > 1 && count > 2 * kSmallestPart ? std::max(kSmallestPart, (count + wanted - 1) / wanted)
                                                           : count;
  }
  std::vector<RunPart> parts = RunPartsOf(samples, partSamples, threads);
  if (parts.empty()) parts.push_back({1, static_cast<int32_t>(std::max<size_t>(count, 1))});
  std::vector<std::vector<Event>> found(parts.size());
  std::vector<PartEnds> ends(parts.size());
  auto findPart = [&](size_t k) {
    EventFinder(rules, {parts[k].From, parts[k].To, parts[k].ColourBefore}).Find(found[k], ends[k]);
  };
  std::optional<WorkerPool> pool;
  if (parts.size() > 1 && threads > 1) {
    pool.emplace(std::min(threads, static_cast<int>(parts.size())));
    pool->Run(parts.size(), findPart);
  } else {
    for (size_t k = 0; k < parts.size(); ++k) findPart(k);
  }

  // The stretches that cross the parts' borders, joined in file order; each
  // event goes with the part that holds its first sample.
  std::array<Stretch, kKeptCount> open;
  std::array<size_t, kKeptCount> openedIn{};
  for (size_t p = 0; p < parts.size(); ++p) {
    for (int k = 0; k < kKeptCount; ++k) {
      if (ends[p].Head[k].Open() && open[k].Open()) {
        open[k].Join(ends[p].Head[k]);
        if (ends[p].HeadLast[k] >= 0) rules.Close(open[k], kKeptKinds[k], ends[p].HeadLast[k], found[openedIn[k]]);
      }
      if (ends[p].Tail[k].Open()) {
        open[k] = ends[p].Tail[k];
        openedIn[k] = p;
      }
    }
  }
  for (int k = 0; k < kKeptCount; ++k) {
    if (open[k].Open()) rules.Close(open[k], kKeptKinds[k], static_cast<int32_t>(count) - 1, found[openedIn[k]]);
  }

  // Each part's events, sorted, follow those of the parts before it.
  if (pool) {
    pool->Run(parts.size(), [&](size_t k) { SortEvents(found[k]); });
  } else {
    for (std::vector<Event>& part : found) SortEvents(part);
  }
  if (found.size() == 1) return std::move(found[0]);
  size_t total = 0;
  for (const std::vector<Event>& part : found) total += part.size();
  std::vector<Event> events;
  events.reserve(total);
  for (std::vector<Event>& part : found) {
    events.insert(events.end(), part.begin(), part.end());
    std::vector<Event>().swap(part);
  }
  return events;
}

}  // namespace lenta
