#pragma once
#include <optional>
#include <string>

#include "data/Loader.h"

namespace lenta::cli {

// Loads the recording a command reads, on up to `threads` threads. A
// failure is reported on standard error as FILE:LINE: MESSAGE and gives
// nothing; the command then exits 1.
std::optional<Run> LoadOrReport(const std::string& path, int threads = 1);

}  // namespace lenta::cli
