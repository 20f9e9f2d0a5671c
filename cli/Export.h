#pragma once
#include <string_view>
#include <vector>

#include "data/Loader.h"

namespace lenta::cli {

// `lenta-cli export RECORDING [--output FILE] [--format csv] [--jobs N]`; returns the exit
// status.
int ExportCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
