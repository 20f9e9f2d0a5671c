/*
 * Formats doubles through fmt, whose plain "f" form ignores the locale.
 */
#include "data/FixedText.h"

#include <fmt/format.h>

namespace lenta {

std::string FixedText(double value, int decimals) { return fmt::format("{:.{}f}", value, decimals); }

std::string UnsignedZeroFixedText(double value, int decimals) {
  std::string text = FixedText(value, decimals);
  // With one decimal, -0.04 gives "-0.0" and loses its sign; "-0.1" holds another digit and keeps
  // it.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

}  // namespace lenta
