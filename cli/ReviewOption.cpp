#include "cli/ReviewOption.h"

#include "cli/Thresholds.h"

namespace lenta::cli {

std::string_view RecordingNameOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void TakeReviewSettings(const Review& review, ManyRunsRequest& request) {
  const Options& given = request.Given;
  if (!given.Has("--start-km") && !given.Has("--down")) {
    try {
      request.Km = KmCountingOf(review.View.StartKm, review.View.CountUp);
    } catch (const Error& e) {
      throw Error(e.Kind(), "the start kilometre " + review.View.StartKm + ": " + e.Message());
    }
  }
  if (!review.Calibration.empty()) {
    request.Km.TrueKm = std::make_shared<const Calibration>(review.Calibration, request.Km.CountUp);
  }
  request.Thresholds = review.Thresholds;
  ReadThresholds(given, request.Thresholds);
  if (!given.Has("--limits")) request.Limits = review.LimitsFile;
}

}  // namespace lenta::cli
