#pragma once
// --review FILE: the review a command reads beside its recording, and the
// settings it carries for the command line to leave unsaid.
#include <string>
#include <string_view>

#include "analysis/Review.h"
#include "cli/ManyRuns.h"

namespace lenta::cli {

// The file name of a recording, as a review names it.
std::string_view RecordingNameOf(std::string_view path);

// What a command reads its events with.
struct EventOptions {
  std::string StartKm = "0";
  KmCounting Km;
  EventThresholds Thresholds;
  std::string Limits;  // empty without limits
  // A limits file the review names is read only when it is a regular file.
  FileKinds LimitsKinds = FileKinds::Any;
};

// Takes from `review` what the command line `given` does not give: the
// start kilometre and the direction, each threshold, the limits file and
// the calibration; the review's limits file lies where PathNamedByReview
// puts it, as LoadReviewFile reads it. Throws Error for a start kilometre or a calibration of
// the review that cannot be used, UsageError for a threshold of `given`.
void TakeReviewSettings(const Review& review, const Options& given, EventOptions& options);
void TakeReviewSettings(const Review& review, ManyRunsRequest& request);

}  // namespace lenta::cli
