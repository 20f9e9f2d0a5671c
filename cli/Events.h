#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/Review.h"
#include "cli/ManyRuns.h"

namespace lenta::cli {

using EventsRequest = ManyRunsRequest;

// Reads the command line of `lenta-cli events`; throws UsageError.
EventsRequest ParseEventsOptions(const std::vector<std::string_view>& args);

// Loads the review of --review and takes its settings into the request's
// reading where the command line gives none (ReadingOfReview); none, with
// the error reported, when it cannot: a setting of the review that cannot
// be used is the review's error, at its line.
std::optional<Review> LoadReviewOrReport(ManyRunsRequest& request);

// `lenta-cli events RECORDING... [options]`; returns the exit status.
int EventsCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
