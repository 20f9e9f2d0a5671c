#pragma once
// The review of one recording: what the analyst judged its events to be,
// the remarks left along the run, and everything needed to find the same
// events again (the view, the limits file, the thresholds, the calibration).
// A verdict belongs to an event by its kind and its first and last sample;
// when the events are found again with other settings, a verdict whose
// event is no longer among them is kept and shown as stale.
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Events.h"
#include "data/Arith.h"
#include "grid/Calibration.h"
#include "scale/KmInit.h"

namespace lenta {

enum class Verdict : uint8_t { None, Confirmed, Dismissed };

// "" for none, "confirmed", "dismissed".
std::string_view VerdictName(Verdict verdict);
// The verdict of a name VerdictName gives; nothing for any other text.
std::optional<Verdict> VerdictOfName(std::string_view name);

// Which event a verdict is of, ordered as FindEvents orders its events.
struct EventKey {
  EventKind Kind = EventKind::Stop;
  int32_t FirstSample = 0;
  int32_t LastSample = 0;

  friend auto operator<=>(const EventKey& a, const EventKey& b) {
    if (a.FirstSample != b.FirstSample) return a.FirstSample <=> b.FirstSample;
    if (a.Kind != b.Kind) return a.Kind <=> b.Kind;
    return a.LastSample <=> b.LastSample;
  }
  friend bool operator==(const EventKey&, const EventKey&) = default;
};
EventKey KeyOf(const Event& event);

struct EventReview {
  EventKey Event;
  lenta::Verdict Verdict = Verdict::None;
  std::string Comment;
};

// A place of the run (its recorded distance) with the analyst's text.
struct Remark {
  Extended Metres = 0;
  std::string Text;
  int64_t Line = 0;  // the line of the review file it was read from, 0 for a new one
};

// The view the review was made in.
struct ReviewView {
  int32_t Scale = kStartScale;                       // metres per pixel
  std::string StartKm = std::string(kDefaultStartKm);  // as the start kilometre edit holds it
  bool CountUp = true;
  bool RealTape = false;
};

struct Review {
  int32_t Version = 1;
  std::string RecordingName;    // the file name of the recording
  std::string RecordingSha256;  // 64 lowercase hexadecimal digits
  ReviewView View;
  std::string LimitsFile;       // empty without limits
  EventThresholds Thresholds;
  std::vector<CalibrationPoint> Calibration;  // recorded metres and true km, empty without one
  std::optional<Extended> MarkerA, MarkerB;   // recorded metres
  std::vector<Remark> Remarks;                // in the order of their places
  std::vector<EventReview> Events;            // in the order of their keys, one per key
  // The line of the file each setting was read from, by its key
  // ("start_km", "stop_min_s", "limits", "calibration"); none for a review
  // made otherwise.
  std::map<std::string, int64_t, std::less<>> Lines;

  // The entry of an event, or none.
  const EventReview* Find(const EventKey& key) const;
  Verdict VerdictOf(const EventKey& key) const;
  std::string_view CommentOf(const EventKey& key) const;
  // Set the verdict or the comment of an event; an entry left with neither
  // goes. Each returns whether anything changed.
  bool SetVerdict(const EventKey& key, Verdict verdict);
  bool SetComment(const EventKey& key, std::string_view comment);
  // Adds a remark in the order of the places; returns its index.
  size_t AddRemark(Remark remark);
};

// The entries of a review matched to the events found: for each event the
// index of its entry in review.Events (or -1), and the entries whose event
// is not found (stale), in their order.
struct ReviewMatch {
  std::vector<int32_t> EntryOfEvent;
  std::vector<int32_t> StaleEntries;
};
ReviewMatch MatchReview(const Review& review, const std::vector<Event>& events);

// The review's counts by verdict over the events found, and the entries
// whose event is not found.
struct VerdictCounts {
  int32_t Confirmed = 0;
  int32_t Dismissed = 0;
  int32_t Unjudged = 0;  // events found with no verdict
  int32_t Stale = 0;     // entries whose event is not found
};
VerdictCounts CountVerdicts(const Review& review, const std::vector<Event>& events);

// The review's calibration as the function the kilometres go through, or
// none without points. Throws Error as Calibration does.
std::shared_ptr<const Calibration> CalibrationOf(const Review& review);

}  // namespace lenta
