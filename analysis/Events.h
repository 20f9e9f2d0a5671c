#pragma once
// The events of a run, found in one pass over its samples: stops, moving
// under a red indication, changes of the indication's colour, falls of the
// auxiliary value, running over the speed limit and gaps in the recording. A negative speed is
// running backwards (the distance steps back), so the rules compare the
// size of the speed with the thresholds and the limits.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/Arith.h"
#include "data/IndicationColour.h"
#include "data/TSample.h"
#include "grid/Calibration.h"

namespace lenta {

class SpeedLimits;

enum class EventKind : uint8_t { Stop, Red, Indication, AuxFall, Overspeed, Gap };

inline constexpr int kEventKindCount = 6;

// "stop", "red", "indication", "aux_fall", "overspeed", "gap".
std::string_view EventKindName(EventKind kind);

// One step of the chart's auxiliary scale (labelled 0 to 5) in units of the
// recorded value.
inline constexpr double kAuxUnitsPerScaleStep = 14.286;

struct EventThresholds {
  double StopSpeed = 1.0;        // km/h; slower than this the vehicle stands
  int64_t StopMinSeconds = 10;   // the shortest stop that is an event
  double AuxFall = 0.5;          // steps of the chart's auxiliary scale
  double Margin = 0;             // km/h over the limit that is still allowed
  int64_t OverspeedMinSeconds = 0;
  // Two consecutive samples whose times of day lie further apart than this
  // are a gap: the recorder did not record in between.
  int64_t GapMinSeconds = 5;
};

// How the grid labels a distance: StartKm plus (counting up) or minus
// (counting down) the distance in kilometres, or, with a calibration, the
// true kilometre that it gives.
struct KmCounting {
  double StartKm = 0;
  bool CountUp = true;
  std::shared_ptr<const Calibration> TrueKm;
  double KmOf(float metres) const {
    if (TrueKm) return static_cast<double>(TrueKm->KmAt(metres));
    return CountUp ? StartKm + metres / 1000.0 : StartKm - metres / 1000.0;
  }
  // The same along a walk of the run, the calibration's lookup carried on
  // from the sample before.
  double KmOf(float metres, Calibration::Cursor& cursor) const {
    if (TrueKm) return TrueKm->KmAtInDouble(metres, cursor);
    return CountUp ? StartKm + metres / 1000.0 : StartKm - metres / 1000.0;
  }
  // The recorded distance at which the counting reaches `km`.
  Extended MetresOf(Extended km) const {
    if (TrueKm) return TrueKm->MetresAt(km);
    return (CountUp ? km - StartKm : StartKm - km) * 1000;
  }
};

// The start kilometre as the grid takes it from its text: the lenient real
// reading, in single precision. Throws Error when it leaves that range.
KmCounting KmCountingOf(std::string_view startText, bool countUp);

struct Event {
  EventKind Kind = EventKind::Stop;
  int32_t FirstSample = 0;  // indices of the run's samples, origin record 0
  int32_t LastSample = 0;
  uint16_t StartMinutes = 0, StartSeconds = 0;
  uint16_t EndMinutes = 0, EndSeconds = 0;
  int64_t DurationSeconds = 0;
  double StartKm = 0, EndKm = 0;
  float StartMetres = 0, EndMetres = 0;
  float MaxSpeed = 0;  // the highest size of the speed, km/h
  // The lowest limit met over the event's samples, where the limits give
  // one (for an overspeed, the lowest limit it ran over).
  std::optional<double> Limit;
  // What the detail tells: the colours of an indication change, the first
  // and last values of a fall, the largest excess over the limit.
  IndicationColour FromColour = IndicationColour::None, ToColour = IndicationColour::None;
  float AuxFrom = 0, AuxTo = 0;
  double MaxExcess = 0;
};

// The detail of an event as text: "yellow>red" for an indication change,
// "41.3>33.2" (first and last value) for a fall, "+12.5" (km/h over the
// limit at most) for an overspeed, empty for the others.
std::string EventDetail(const Event& event);

// The seconds from one time of day to another, wrapping across midnight.
int64_t SecondsBetween(const TSample& from, const TSample& to);

struct EventSettings {
  EventThresholds Thresholds;
  KmCounting Km;
  // Overspeeds are looked for only with limits.
  const SpeedLimits* Limits = nullptr;
};

// The events of samples 1 .. size - 1 (samples[0] is the origin record),
// in the order of their first sample, kinds of the same first sample in
// the order of EventKind.
std::vector<Event> FindEvents(const std::vector<TSample>& samples, const EventSettings& settings);
// The same on up to `threads` threads: the run is cut into parts whose
// events are found at once, and the stretches that cross their borders are
// joined in order; the events are the same, field for field. The parts
// hold `partSamples` samples each; 0 leaves their size to the threads.
std::vector<Event> FindEvents(const std::vector<TSample>& samples, const EventSettings& settings, int threads,
                              std::size_t partSamples = 0);

}  // namespace lenta
