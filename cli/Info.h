#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Events.h"
#include "data/Loader.h"

namespace lenta::cli {

// A short summary of a decoded run for a person: samples, first and last
// time, length, highest speed and the indication codes seen, then the
// running and stopped time, the stops, the average speed while moving and
// the distance run under each colour (stops by `thresholds`). The passes
// over the samples run on up to `threads` threads, with the same text.
std::string RunSummary(std::string_view path, const Run& run, const EventThresholds& thresholds = {},
                       int threads = 1);

// `lenta-cli info RECORDING`; returns the exit status.
int InfoCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
