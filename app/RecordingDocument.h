#pragma once
// The open recording of the window: the run and its file, how the run is
// read, the one review of it (verdicts, comments, remarks, calibration
// points), and the steps that changed the review, undone and redone on an
// undo stack whose clean state is the review as last saved or opened. The
// window's parts read it and change it through it, and follow its signals.
#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Events.h"
#include "analysis/Reading.h"
#include "analysis/Review.h"
#include "data/Run.h"
#include "grid/Calibration.h"

namespace lenta {

class RecordingDocument final : public QObject {
  Q_OBJECT

 public:
  // The parts of the review a step changes.
  enum Part : int { Verdicts = 1, Remarks = 2, CalibrationPoints = 4, Markers = 8, Settings = 16, Limits = 32 };
  static constexpr int kUndoSteps = 100;

  explicit RecordingDocument(QObject* parent = nullptr);

  // The run shown and the file it was read from; empty before the first.
  std::shared_ptr<const Run> CurrentRun = std::make_shared<const Run>();
  QString RecordingPath;
  // What the window's title names: "Расшифровка — run.txt", marked while
  // the review differs from the one saved.
  QString Title() const;

  // How the run is read: the start kilometre and direction of the window's
  // edits as last applied, the calibration, and the thresholds and limits
  // of the review.
  lenta::Reading Reading;
  const lenta::Review& Review() const { return review_; }

  // A new review of the open recording (a run loaded, a review opened): no
  // steps before it, and clean.
  void StartReview(lenta::Review review);
  // The review as written to its file: clean from now on, its steps kept.
  void Saved(lenta::Review review);
  bool Clean() const { return undo_.isClean(); }
  QUndoStack& Undo() { return undo_; }

  // The steps, each undoable under its name; none when nothing changes.
  void SetVerdict(const EventKey& key, Verdict verdict);
  // A run of edits of one event's comment is one step.
  void SetComment(const EventKey& key, const std::string& comment);
  // Returns the index of the remark among the remarks.
  size_t AddRemark(Extended metres, const std::string& text);
  void RemoveRemark(size_t index);
  void SetRemarkText(size_t index, const std::string& text);
  void SetCalibration(const std::vector<CalibrationPoint>& points);
  // The limits file chosen in the events window; empty for none.
  void SetLimitsFile(const std::string& file);

  // Where the chart stands with the review's markers and view settings: a
  // step of these restores the chart's offset with them.
  struct ChartPlace {
    std::optional<Extended> MarkerA, MarkerB;
    ReviewView View;
    int64_t Offset = 0;
  };
  // The chart as the last step of its markers or settings, done, undone or
  // redone, left it.
  const ChartPlace& Place() const { return place_; }
  // Markers A and B moved, as an event chosen moves them, from `before`.
  void SetMarkers(const ChartPlace& before, const ChartPlace& after);
  // The view's settings applied by Обновить, from `before`.
  void SetSettings(const ChartPlace& before, const ChartPlace& after);

 signals:
  // Parts of the review changed, by a step, its undo or a new review.
  void ReviewChanged(int parts);
  // A step was done, undone or redone: what the window shows of these
  // parts follows the review (the calibration's points, the chart's remarks).
  void StepApplied(int parts);
  void CleanChanged(bool clean);

 private:
  friend class ReviewStep;
  // What a step changes of the review.
  struct Edits {
    std::vector<EventReview> Events;
    std::vector<lenta::Remark> Remarks;
    std::vector<CalibrationPoint> Calibration;
    ChartPlace Place;
    std::string LimitsFile;
  };
  Edits EditsOf() const;
  // The review's thresholds, calibration and limits taken into the reading,
  // each with its origin; the start and direction stay the edits'.
  void TakeReviewSettings();
  void Apply(const Edits& edits, int parts);
  // Pushes the step `name` when `change` says that it changed the edits.
  void Step(const QString& name, int parts, const std::function<bool(lenta::Review&)>& change, int mergeId = -1,
            std::string mergeKey = {});

  void PlaceStep(const QString& name, int part, const ChartPlace& before, const ChartPlace& after);

  lenta::Review review_;
  ChartPlace place_;
  QUndoStack undo_;
};

}  // namespace lenta
