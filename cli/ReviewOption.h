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

// Takes from `review` what the command line of `request` does not give:
// the start kilometre and the direction, each threshold, the limits file
// and the calibration. Throws Error for a calibration the review holds that
// cannot be used.
void TakeReviewSettings(const Review& review, ManyRunsRequest& request);

}  // namespace lenta::cli
