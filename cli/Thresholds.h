#pragma once
// The real numbers of the command line, as the thresholds of the events
// and the other options in km/h or kilometres take them.
#include <optional>
#include <string_view>

#include "analysis/Events.h"
#include "cli/Options.h"

namespace lenta::cli {

// A real number option as the option table has checked it, or `fallback`
// when it is absent.
double RealOption(const Options& options, std::string_view name, double fallback);

// A real number written in full ("12", "-3.5", "+.5") as a finite double,
// read the same way under every locale; none for any other text.
std::optional<double> RealNumberOf(std::string_view text);

}  // namespace lenta::cli
