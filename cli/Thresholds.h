#pragma once
// The thresholds of the events on the command line: --stop-speed,
// --stop-min, --aux-fall, --margin, --overspeed-min and --gap-min.
#include <optional>
#include <string_view>

#include "analysis/Events.h"
#include "cli/Options.h"

namespace lenta::cli {

// Sets the thresholds given among `options` and leaves the others as they
// are; throws UsageError for a value that is no number or out of range.
void ReadThresholds(const Options& options, EventThresholds& thresholds);

// A real number option written in full, or `fallback` when it is absent.
double RealOption(const Options& options, std::string_view name, double fallback);

// A real number written in full ("12", "-3.5", "+.5") as a finite double,
// read the same way under every locale; none for any other text.
std::optional<double> RealNumberOf(std::string_view text);

}  // namespace lenta::cli
