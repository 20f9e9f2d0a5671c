/*
 * Reads real numbers and the event thresholds from the options. Each threshold's current value is
 * its own fallback, so ReadThresholds can be laid over the defaults or over a review's values.
 */
#include "cli/Thresholds.h"

#include <charconv>
#include <cmath>
#include <string>

namespace lenta::cli {

std::optional<double> RealNumberOf(std::string_view text) {
  if (!IsRealNumber(text)) return std::nullopt;
  // from_chars takes a leading minus but no plus, so "+.5" is read as ".5" and gives 0.5.
  const std::string_view digits = text[0] == '+' ? text.substr(1) : text;
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Text left over after the number, or a value beyond the range of double, gives none.
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

double RealOption(const Options& options, std::string_view name, double fallback) {
  const std::string* text = options.Value(name);
  if (!text) return fallback;
  if (const std::optional<double> value = RealNumberOf(*text)) return *value;
  throw UsageError(std::string(name) + " needs a number, not '" + *text + "'");
}

void ReadThresholds(const Options& options, EventThresholds& thresholds) {
  // Checks the value in force, given or fallback. Whole seconds pass through double unharmed, as
  // it holds every 32-bit integer exactly.
  auto atLeastZero = [](std::string_view name, double value) {
    if (value < 0) throw UsageError(std::string(name) + " cannot be negative");
    return value;
  };
  thresholds.StopSpeed = atLeastZero("--stop-speed", RealOption(options, "--stop-speed", thresholds.StopSpeed));
  thresholds.StopMinSeconds = static_cast<int64_t>(
      atLeastZero("--stop-min", IntOption(options, "--stop-min", static_cast<int32_t>(thresholds.StopMinSeconds))));
  thresholds.AuxFall = RealOption(options, "--aux-fall", thresholds.AuxFall);
  // Unlike the others, a fall of 0 is refused too; the margin below may have either sign.
  if (thresholds.AuxFall <= 0) throw UsageError("--aux-fall needs a fall above 0");
  thresholds.Margin = RealOption(options, "--margin", thresholds.Margin);
  thresholds.OverspeedMinSeconds = static_cast<int64_t>(atLeastZero(
      "--overspeed-min", IntOption(options, "--overspeed-min", static_cast<int32_t>(thresholds.OverspeedMinSeconds))));
  thresholds.GapMinSeconds = static_cast<int64_t>(
      atLeastZero("--gap-min", IntOption(options, "--gap-min", static_cast<int32_t>(thresholds.GapMinSeconds))));
}

}  // namespace lenta::cli
