#pragma once
#include <string_view>
#include <vector>

namespace lenta::cli {

// `lenta-cli summary RECORDING... [options]`: a row of figures for each
// run, with the options of `events`; returns the exit status.
int SummaryCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
