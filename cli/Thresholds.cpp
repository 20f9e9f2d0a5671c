/*
 * Turns number options into doubles, accepting a text only when it is used up to its last
 * character.
 */
#include "cli/Thresholds.h"

#include <charconv>
#include <cmath>
#include <string>

namespace lenta::cli {

std::optional<double> RealNumberOf(std::string_view text) {
  if (!IsRealNumber(text)) return std::nullopt;
  // std::from_chars refuses a leading plus, so "+.5" is read as ".5", giving 0.5.
  const std::string_view digits = text[0] == '+' ? text.substr(1) : text;
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

double RealOption(const Options& options, std::string_view name, double fallback) {
  const std::string* text = options.Value(name);
  return text ? RealNumberOf(*text).value_or(fallback) : fallback;
}

}  // namespace lenta::cli
