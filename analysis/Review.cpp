/*
 * Looks up, edits and tallies the analyst's entries, which sit in a vector sorted by event key
 * with one entry per key. Lookups and edits both use binary search, so code that fills Events
 * directly must keep that order. MatchReview pairs the entries with a fresh list of events, and
 * CountVerdicts builds its tallies on that pairing.
 */
#include "analysis/Review.h"

#include <algorithm>

namespace lenta {
namespace {

constexpr std::string_view kConfirmed = "confirmed";
constexpr std::string_view kDismissed = "dismissed";

}  // namespace

std::string_view VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Confirmed:
      return kConfirmed;
    case Verdict::Dismissed:
      return kDismissed;
    case Verdict::None:
      break;
  }
  return {};
}

std::optional<Verdict> VerdictOfName(std::string_view name) {
  // Empty text is a valid name meaning no verdict, so it differs from the nullopt that unknown
  // text gives.
  if (name.empty()) return Verdict::None;
  if (name == kConfirmed) return Verdict::Confirmed;
  if (name == kDismissed) return Verdict::Dismissed;
  return std::nullopt;
}

EventKey KeyOf(const Event& event) { return {event.Kind, event.FirstSample, event.LastSample}; }

const EventReview* Review::Find(const EventKey& key) const {
  const auto it = std::lower_bound(Events.begin(), Events.end(), key,
                                   [](const EventReview& entry, const EventKey& k) { return entry.Event < k; });
  // The search stops at the first key not less than the wanted one, which may be a later event's,
  // hence the equality test.
  return it != Events.end() && it->Event == key ? &*it : nullptr;
}

Verdict Review::VerdictOf(const EventKey& key) const {
  const EventReview* entry = Find(key);
  return entry ? entry->Verdict : Verdict::None;
}

// The view points into the stored entry, so it must not be kept across a change to the review.
std::string_view Review::CommentOf(const EventKey& key) const {
  const EventReview* entry = Find(key);
  return entry ? std::string_view(entry->Comment) : std::string_view();
}

namespace {

// Applies `change` to the entry of `key`, made when missing; drops an entry
// left empty. Returns whether the entry changed.
template <class Change>
bool ChangeEntry(std::vector<EventReview>& entries, const EventKey& key, Change change) {
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [](const EventReview& entry, const EventKey& k) { return entry.Event < k; });
  // Inserting at the search position keeps the order. The iterator is taken anew because insertion
  // may move the storage.
  if (it == entries.end() || it->Event != key) it = entries.insert(it, EventReview{key, Verdict::None, {}});
  const bool changed = change(*it);
  // Clearing the verdict of an event without an entry inserts a blank one, finds nothing changed
  // and removes it here, so no trace stays.
  if (it->Verdict == Verdict::None && it->Comment.empty()) entries.erase(it);
  return changed;
}

}  // namespace

bool Review::SetVerdict(const EventKey& key, Verdict verdict) {
  return ChangeEntry(Events, key, [verdict](EventReview& entry) {
    const bool changed = entry.Verdict != verdict;
    entry.Verdict = verdict;
    return changed;
  });
}

bool Review::SetComment(const EventKey& key, std::string_view comment) {
  return ChangeEntry(Events, key, [comment](EventReview& entry) {
    const bool changed = entry.Comment != comment;
    entry.Comment = std::string(comment);
    return changed;
  });
}

size_t Review::AddRemark(Remark remark) {
  // Upper bound puts a remark after those at the same place: adding 200 to 100, 200, 300 returns
  // index 2.
  const auto it = std::upper_bound(Remarks.begin(), Remarks.end(), remark.Metres,
                                   [](Extended metres, const Remark& r) { return metres < r.Metres; });
  const auto inserted = Remarks.insert(it, std::move(remark));
  return static_cast<size_t>(inserted - Remarks.begin());
}

ReviewMatch MatchReview(const Review& review, const std::vector<Event>& events) {
  ReviewMatch match;
  match.EntryOfEvent.assign(events.size(), -1);
  std::vector<bool> found(review.Events.size(), false);
  for (size_t i = 0; i < events.size(); ++i) {
    if (const EventReview* entry = review.Find(KeyOf(events[i]))) {
      // Find returns a pointer into review.Events, so subtracting the start of the array gives the
      // index.
      const auto index = static_cast<int32_t>(entry - review.Events.data());
      match.EntryOfEvent[i] = index;
      found[static_cast<size_t>(index)] = true;
    }
  }
  for (size_t k = 0; k < found.size(); ++k) {
    if (!found[k]) match.StaleEntries.push_back(static_cast<int32_t>(k));
  }
  return match;
}

VerdictCounts CountVerdicts(const Review& review, const std::vector<Event>& events) {
  const ReviewMatch match = MatchReview(review, events);
  VerdictCounts counts;
  for (int32_t entry : match.EntryOfEvent) {
    // An entry holding only a comment has verdict None, so its event counts as unjudged, just like
    // one without an entry.
    const Verdict verdict = entry < 0 ? Verdict::None : review.Events[static_cast<size_t>(entry)].Verdict;
    if (verdict == Verdict::Confirmed) ++counts.Confirmed;
    if (verdict == Verdict::Dismissed) ++counts.Dismissed;
    if (verdict == Verdict::None) ++counts.Unjudged;
  }
  counts.Stale = static_cast<int32_t>(match.StaleEntries.size());
  return counts;
}

std::shared_ptr<const Calibration> CalibrationOf(const Review& review) {
  // Null stands for no calibration; SummaryOf then keeps the recorded distance as the length.
  if (review.Calibration.empty()) return nullptr;
  return std::make_shared<const Calibration>(review.Calibration, review.View.CountUp);
}

}  // namespace lenta
