// The review file's reader on arbitrary text. A text is either refused with
// the malformed-review message naming one of its lines, or read into a
// review that the writer writes and the reader reads back to the same
// review, whose text written again is the same bytes. The review read keeps
// its entries as the editing operations keep them: remarks in the order of
// their places, events in the order of their keys, one per key.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "data/Error.h"
#include "export/ReviewFile.h"

namespace {

using lenta::Extended;

[[noreturn]] void Fail(const char* what, size_t size) {
  std::fprintf(stderr, "fuzz_review: %s (input of %zu bytes)\n", what, size);
  std::abort();
}

// The same value, the sign of a zero included.
template <class Number>
bool Same(Number a, Number b) {
  return a == b && std::signbit(a) == std::signbit(b);
}

bool Same(const std::optional<Extended>& a, const std::optional<Extended>& b) {
  return a.has_value() == b.has_value() && (!a || Same(*a, *b));
}

bool SameReview(const lenta::Review& a, const lenta::Review& b) {
  bool same = a.Version == b.Version && a.RecordingName == b.RecordingName &&
              a.RecordingSha256 == b.RecordingSha256 && a.View.Scale == b.View.Scale &&
              a.View.StartKm == b.View.StartKm && a.View.CountUp == b.View.CountUp &&
              a.View.RealTape == b.View.RealTape && a.LimitsFile == b.LimitsFile;
  const lenta::EventThresholds &s = a.Thresholds, &t = b.Thresholds;
  same = same && Same(s.StopSpeed, t.StopSpeed) && s.StopMinSeconds == t.StopMinSeconds &&
         Same(s.AuxFall, t.AuxFall) && Same(s.Margin, t.Margin) && s.OverspeedMinSeconds == t.OverspeedMinSeconds &&
         s.GapMinSeconds == t.GapMinSeconds;
  same = same && a.Calibration.size() == b.Calibration.size() && Same(a.MarkerA, b.MarkerA) &&
         Same(a.MarkerB, b.MarkerB) && a.Remarks.size() == b.Remarks.size() && a.Events.size() == b.Events.size();
  for (size_t i = 0; same && i < a.Calibration.size(); ++i) {
    same = Same(a.Calibration[i].Metres, b.Calibration[i].Metres) && Same(a.Calibration[i].Km, b.Calibration[i].Km);
  }
  for (size_t i = 0; same && i < a.Remarks.size(); ++i) {
    same = Same(a.Remarks[i].Metres, b.Remarks[i].Metres) && a.Remarks[i].Text == b.Remarks[i].Text;
  }
  for (size_t i = 0; same && i < a.Events.size(); ++i) {
    same = a.Events[i].Event == b.Events[i].Event && a.Events[i].Verdict == b.Events[i].Verdict &&
           a.Events[i].Comment == b.Events[i].Comment;
  }
  return same;
}

void CheckOrder(const lenta::Review& review, size_t size) {
  for (size_t i = 1; i < review.Remarks.size(); ++i) {
    if (review.Remarks[i].Metres < review.Remarks[i - 1].Metres) Fail("remarks out of the order of their places", size);
  }
  for (size_t i = 0; i < review.Events.size(); ++i) {
    const lenta::EventKey& key = review.Events[i].Event;
    if (key.FirstSample < 1 || key.LastSample < key.FirstSample) Fail("an event's samples out of order", size);
    if (i > 0 && !(review.Events[i - 1].Event < key)) Fail("events out of the order of their keys", size);
    if (review.Find(key) != &review.Events[i]) Fail("an event its review does not find", size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  lenta::Review review;
  try {
    review = lenta::ReviewFromJson(text);
  } catch (const lenta::Error& e) {
    const int64_t lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (e.Id() != lenta::MessageId::ReviewMalformed) Fail("a refusal with another message", size);
    if (e.Line() < 1 || e.Line() > lines) Fail("a refusal naming no line of the text", size);
    return 0;
  }
  CheckOrder(review, size);
  const std::string written = lenta::ReviewToJson(review);
  lenta::Review again;
  try {
    again = lenta::ReviewFromJson(written);
  } catch (const lenta::Error& e) {
    std::fprintf(stderr, "%s, line %lld\n%s", e.Message().c_str(), static_cast<long long>(e.Line()),
                 written.c_str());
    Fail("the reader refuses what the writer wrote", size);
  }
  if (!SameReview(review, again)) Fail("a review written and read back differs", size);
  if (lenta::ReviewToJson(again) != written) Fail("a review read back is written otherwise", size);
  return 0;
}
