#pragma once
#include <optional>
#include <string>

#include "analysis/Limits.h"
#include "data/Loader.h"

namespace lenta::cli {

// Loads the recording a command reads, on up to `threads` threads. A
// failure is reported on standard error as FILE:LINE: MESSAGE and gives
// nothing; the command then exits 1.
std::optional<Run> LoadOrReport(const std::string& path, int threads = 1);

// Reads the limits file at `path` into `limits`, nothing for an empty path;
// `sha256Hex`, when given, gets the SHA-256 of the bytes read. A failure is
// reported as LoadOrReport's and gives false.
bool ReadLimitsOrReport(const std::string& path, std::optional<SpeedLimits>& limits,
                        FileKinds kinds = FileKinds::Any, std::string* sha256Hex = nullptr);

}  // namespace lenta::cli
