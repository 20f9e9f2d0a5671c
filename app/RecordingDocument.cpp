/*
 * Turns edits of the review into undo steps. A setter hands its change to Step, which tries it on
 * a copy of the review and pushes a ReviewStep holding the state before and after; the stack then
 * calls redo, and Apply writes the step's parts into the review. Undo runs through the same Apply
 * with the state before, so both directions send the same signals. Opening or saving a review
 * makes no step: it replaces the review whole and marks the stack clean.
 */
#include "app/RecordingDocument.h"

#include <QFileInfo>
#include <QUndoCommand>
#include <utility>


namespace lenta {

namespace {
// Qt merges two neighbouring commands only when their ids are equal and not -1, the id the other
// steps have.
constexpr int kCommentStep = 1;

// Exact and in order: the same points listed in another order count as a change.
bool SamePoints(const std::vector<CalibrationPoint>& a, const std::vector<CalibrationPoint>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].Metres != b[i].Metres || a[i].Km != b[i].Km) return false;
  }
  return true;
}

// The colons keep the numbers apart: kind 2 over samples 100 to 250 gives "2:100:250", and 2:1:23
// stays a different key from 2:12:3.
std::string KeyText(const EventKey& key) {
  return std::to_string(static_cast<int>(key.Kind)) + ':' + std::to_string(key.FirstSample) + ':' +
         std::to_string(key.LastSample);
}
}  // namespace

// A step: the review's edits before and after it.
class ReviewStep final : public QUndoCommand {
 public:
  ReviewStep(RecordingDocument& document, const QString& name, int parts, RecordingDocument::Edits before,
             RecordingDocument::Edits after, int mergeId, std::string mergeKey)
      : QUndoCommand(name),
        document_(document),
        parts_(parts),
        before_(std::move(before)),
        after_(std::move(after)),
        mergeId_(mergeId),
        mergeKey_(std::move(mergeKey)) {}

  void undo() override { document_.Apply(before_, parts_); }
  // The stack calls this once as the step is pushed, so the push itself makes the edit.
  void redo() override { document_.Apply(after_, parts_); }
  int id() const override { return mergeId_; }
  bool mergeWith(const QUndoCommand* other) override {
    // The stack offers only a command with the same id, and the one id used for merging belongs to
    // ReviewStep, so the cast holds.
    const auto* next = static_cast<const ReviewStep*>(other);
    if (next->mergeKey_ != mergeKey_) return false;
    // before_ stays as it was: after "a" and then "ab" are set as one event's comment, a single
    // undo goes back to the text before "a".
    after_ = next->after_;
    return true;
  }

 private:
  RecordingDocument& document_;
  int parts_;
  RecordingDocument::Edits before_, after_;
  int mergeId_;
  std::string mergeKey_;
};

RecordingDocument::RecordingDocument(QObject* parent) : QObject(parent) {
  // Qt takes a limit only while the stack is empty, hence in the constructor.
  undo_.setUndoLimit(kUndoSteps);
  connect(&undo_, &QUndoStack::cleanChanged, this, &RecordingDocument::CleanChanged);
}

QString RecordingDocument::Title() const {
  const QString title = QStringLiteral("Расшифровка");
  if (RecordingPath.isEmpty()) return title;
  // The toolkit shows the placeholder as "*" while the window is modified.
  return title + QStringLiteral(" — ") + QFileInfo(RecordingPath).fileName() + QStringLiteral("[*]");
}

void RecordingDocument::TakeReviewSettings() {
  // TakeReview may write over the start and direction, so both are put aside with their origins
  // and set back after it.
  const Origin start = Reading.OriginOf(ReadingField::StartKm);
  const Origin countUp = Reading.OriginOf(ReadingField::CountUp);
  const std::string startKm = Reading.StartKm;
  const bool up = Reading.CountUp;
  Reading.CalibrationPoints.clear();
  TakeReview(Reading, review_);
  Reading.SetStartKm(startKm, start);
  Reading.SetCountUp(up, countUp);
}

void RecordingDocument::StartReview(lenta::Review review) {
  review_ = std::move(review);
  TakeReviewSettings();
  undo_.clear();
  undo_.setClean();
  // Sent last, so a listener finds the new review, the updated reading and an empty, clean stack.
  emit ReviewChanged(Verdicts | Remarks | CalibrationPoints);
}

void RecordingDocument::Saved(lenta::Review review) {
  review_ = std::move(review);
  // The steps stay and only the clean mark moves: undoing one made before the save leaves the
  // document unsaved again.
  undo_.setClean();
  emit ReviewChanged(Verdicts | Remarks | CalibrationPoints);
}

RecordingDocument::Edits RecordingDocument::EditsOf() const {
  return {review_.Events, review_.Remarks, review_.Calibration, place_, review_.LimitsFile};
}

// Each Edits holds every part, but just those named in parts are written. Calibration and limits
// go into the reading as well, so that it agrees with the review.
void RecordingDocument::Apply(const Edits& edits, int parts) {
  if (parts & Verdicts) review_.Events = edits.Events;
  if (parts & Remarks) review_.Remarks = edits.Remarks;
  if (parts & CalibrationPoints) {
    review_.Calibration = edits.Calibration;
    Reading.CalibrationPoints = edits.Calibration;
  }
  if (parts & Limits) {
    review_.LimitsFile = edits.LimitsFile;
    Reading.SetLimitsFile(edits.LimitsFile, FileKinds::RegularOnly,
                          {Origin::Kind::Field, "Ограничения", 0});
  }
  // A step of either kind restores markers, view and offset together, as they were at one moment.
  if (parts & (Markers | Settings)) {
    place_ = edits.Place;
    review_.MarkerA = place_.MarkerA;
    review_.MarkerB = place_.MarkerB;
    review_.View = place_.View;
  }
  emit ReviewChanged(parts);
  emit StepApplied(parts);
}

void RecordingDocument::Step(const QString& name, int parts, const std::function<bool(lenta::Review&)>& change,
                             int mergeId, std::string mergeKey) {
  // The change is tried on a copy; review_ is altered by the redo that the push calls, so a change
  // returning false leaves no trace.
  lenta::Review changed = review_;
  if (!change(changed)) return;
  undo_.push(new ReviewStep(*this, name, parts, EditsOf(),
                            {changed.Events, changed.Remarks, changed.Calibration, place_, changed.LimitsFile}, mergeId,
                            std::move(mergeKey)));
}

void RecordingDocument::SetVerdict(const EventKey& key, Verdict verdict) {
  Step(QStringLiteral("вердикт"), Verdicts, [&](lenta::Review& r) { return r.SetVerdict(key, verdict); });
}

void RecordingDocument::SetComment(const EventKey& key, const std::string& comment) {
  Step(QStringLiteral("комментарий"), Verdicts, [&](lenta::Review& r) { return r.SetComment(key, comment); },
       kCommentStep, KeyText(key));
}

size_t RecordingDocument::AddRemark(Extended metres, const std::string& text) {
  size_t index = 0;
  Step(QStringLiteral("замечание"), Remarks, [&](lenta::Review& r) {
    // The index found in the copy holds for the review too: the push has put the copy's remarks
    // there before AddRemark returns.
    index = r.AddRemark({metres, text});
    return true;
  });
  return index;
}

void RecordingDocument::RemoveRemark(size_t index) {
  Step(QStringLiteral("удаление замечания"), Remarks, [&](lenta::Review& r) {
    if (index >= r.Remarks.size()) return false;
    r.Remarks.erase(r.Remarks.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
  });
}

void RecordingDocument::SetRemarkText(size_t index, const std::string& text) {
  Step(QStringLiteral("правку замечания"), Remarks, [&](lenta::Review& r) {
    if (index >= r.Remarks.size() || r.Remarks[index].Text == text) return false;
    r.Remarks[index].Text = text;
    return true;
  });
}

void RecordingDocument::SetCalibration(const std::vector<CalibrationPoint>& points) {
  Step(QStringLiteral("привязку"), CalibrationPoints, [&](lenta::Review& r) {
    if (SamePoints(r.Calibration, points)) return false;
    r.Calibration = points;
    return true;
  });
}

void RecordingDocument::SetLimitsFile(const std::string& file) {
  Step(QStringLiteral("ограничения"), Limits, [&](lenta::Review& r) {
    if (r.LimitsFile == file) return false;
    r.LimitsFile = file;
    return true;
  });
}

namespace {
bool SameView(const ReviewView& a, const ReviewView& b) {
  return a.Scale == b.Scale && a.StartKm == b.StartKm && a.CountUp == b.CountUp && a.RealTape == b.RealTape;
}
}  // namespace

// Both states take the rest from the review as it stands and differ in Place alone. The id -1
// keeps two such steps from merging.
void RecordingDocument::PlaceStep(const QString& name, int part, const ChartPlace& before, const ChartPlace& after) {
  Edits from = EditsOf();
  from.Place = before;
  Edits to = EditsOf();
  to.Place = after;
  undo_.push(new ReviewStep(*this, name, part, std::move(from), std::move(to), -1, {}));
}

void RecordingDocument::SetMarkers(const ChartPlace& before, const ChartPlace& after) {
  // The offset counts too: a move of the chart with both markers unchanged is still a step.
  if (before.MarkerA == after.MarkerA && before.MarkerB == after.MarkerB && before.Offset == after.Offset) return;
  PlaceStep(QStringLiteral("Маркеры A и B"), Markers, before, after);
}

void RecordingDocument::SetSettings(const ChartPlace& before, const ChartPlace& after) {
  // A different offset or marker with the same settings makes no step here.
  if (SameView(before.View, after.View)) return;
  PlaceStep(QStringLiteral("настройки вида"), Settings, before, after);
}

}  // namespace lenta
