#include "cli/ReviewOption.h"

#include "cli/Thresholds.h"
#include "data/Utf8.h"

namespace lenta::cli {

std::string_view RecordingNameOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void TakeReviewSettings(const Review& review, const Options& given, EventOptions& options) {
  if (!given.Has("--start-km") && !given.Has("--down")) {
    try {
      options.Km = KmCountingOf(review.View.StartKm, review.View.CountUp);
    } catch (const Error& e) {
      throw Error(e.Kind(), "the start kilometre " + QuotedText(review.View.StartKm) + ": " + e.Message());
    }
    options.StartKm = review.View.StartKm;
  }
  if (!review.Calibration.empty()) {
    options.Km.TrueKm = std::make_shared<const Calibration>(review.Calibration, options.Km.CountUp);
  }
  options.Thresholds = review.Thresholds;
  ReadThresholds(given, options.Thresholds);
  if (!given.Has("--limits")) {
    options.Limits = review.LimitsFile;
    options.LimitsKinds = FileKinds::RegularOnly;
  }
}

void TakeReviewSettings(const Review& review, ManyRunsRequest& request) {
  EventOptions options{{}, request.Km, request.Thresholds, request.Limits, request.LimitsKinds};
  TakeReviewSettings(review, request.Given, options);
  request.Km = options.Km;
  request.Thresholds = options.Thresholds;
  request.Limits = options.Limits;
  request.LimitsKinds = options.LimitsKinds;
}

}  // namespace lenta::cli
