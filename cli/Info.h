#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "data/Loader.h"

namespace lenta::cli {

// A short summary of a decoded run for a person: samples, first and last
// time, length, highest speed and the indication codes seen.
std::string RunSummary(std::string_view path, const LoadedRun& run);

// `lenta-cli info RECORDING`; returns the exit status.
int InfoCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
