#pragma once
#include <string_view>
#include <vector>

#include "cli/ManyRuns.h"

namespace lenta::cli {

using EventsRequest = ManyRunsRequest;

// Reads the command line of `lenta-cli events`; throws UsageError.
EventsRequest ParseEventsOptions(const std::vector<std::string_view>& args);

// `lenta-cli events RECORDING... [options]`; returns the exit status.
int EventsCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
