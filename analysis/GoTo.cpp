#include "analysis/GoTo.h"

#include <algorithm>
#include <string>
#include <utility>

#include "analysis/Measure.h"
#include "analysis/Place.h"
#include "data/NumberReading.h"

namespace lenta {

namespace {

constexpr Extended kMetresPerKm = 1000;
constexpr int32_t kHalfDay = kSecondsPerDay / 2;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One to `most` digits at the start of text, taken off it.
std::optional<int32_t> TakeNumber(std::string_view& text, size_t least, size_t most) {
  size_t n = 0;
  int32_t value = 0;
  while (n < text.size() && n < most && IsDigit(text[n])) value = value * 10 + (text[n++] - '0');
  // A digit left over after `most` refuses the number instead of staying behind for the next step,
  // so "123:00" has no hours. On refusal the text is left as it was.
  if (n < least || (n < text.size() && IsDigit(text[n]))) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

bool TakeColon(std::string_view& text) {
  if (text.empty() || text.front() != ':') return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<Extended> ReadKm(std::string_view text, DecimalSeparator separator) {
  std::string written(Trimmed(text));
  size_t i = 0;
  if (i < written.size() && (written[i] == '+' || written[i] == '-')) ++i;
  size_t digits = 0;
  auto skipDigits = [&] {
    for (; i < written.size() && IsDigit(written[i]); ++i) ++digits;
  };
  skipDigits();
  if (i < written.size() && (written[i] == '.' || (written[i] == ',' && separator == DecimalSeparator::PointOrComma))) {
    // The lenient reading knows the point alone.
    written[i++] = '.';
    skipDigits();
  }
  // No digit at all refuses "", "-" and "."; an index short of the end refuses whatever follows
  // the number, such as "12km" or "1.2.3".
  if (digits == 0 || i != written.size()) return std::nullopt;
  // The lenient reading gives the value of a text that reads in full.
  return LenientReal(written) * kMetresPerKm;
}

std::optional<int32_t> ReadTimeOfDay(std::string_view text) {
  text = Trimmed(text);
  const std::optional<int32_t> hours = TakeNumber(text, 1, 2);
  if (!hours || *hours > 23 || !TakeColon(text)) return std::nullopt;
  const std::optional<int32_t> minutes = TakeNumber(text, 2, 2);
  if (!minutes || *minutes > 59) return std::nullopt;
  int32_t seconds = 0;
  if (!text.empty()) {
    if (!TakeColon(text)) return std::nullopt;
    const std::optional<int32_t> s = TakeNumber(text, 2, 2);
    if (!s || *s > 59 || !text.empty()) return std::nullopt;
    seconds = *s;
  }
  return (*hours * 60 + *minutes) * 60 + seconds;
}

std::optional<Extended> PlaceOfKm(const Run& run, const KmGrid& grid, Extended metres) {
  const std::optional<Extended> place = grid.PlaceOf(metres);
  // Sample 0 is the origin record, so 0 here means that no sample lies under the place.
  if (!place || SampleUnder(run, grid.Scale(), *place) == 0) return std::nullopt;
  return place;
}

std::optional<RunReach> ReachOnGrid(const Run& run, const KmGrid& grid) {
  const int32_t count = std::min<int32_t>(run.SampleCount, static_cast<int32_t>(run.Samples.size()));
  if (count < 2) return std::nullopt;
  auto km = [&](Extended metres) -> std::optional<int64_t> {
    const std::optional<int64_t> column = ColumnOf(metres, grid.Scale());
    if (!column) return std::nullopt;
    return grid.MetresAt(int64_t{grid.Offset()} + *column);
  };
  return RunReach{km(0), km(run.Samples[static_cast<size_t>(count - 1)].Distance), count - 1};
}

int32_t SampleAtTime(const Run& run, int32_t secondsOfDay) { return SamplesAtTimes(run, {secondsOfDay}).front(); }

std::vector<int32_t> SamplesAtTimes(const Run& run, const std::vector<int32_t>& secondsOfDay) {
  std::vector<int32_t> found(secondsOfDay.size(), 0);
  const int32_t last = std::min<int32_t>(run.SampleCount, static_cast<int32_t>(run.Samples.size())) - 1;
  if (last < 1 || found.empty()) return found;
  const int64_t start = SecondsOfDay(run.Samples[1]);
  // Each time as seconds from the midnight before the start, with its place
  // in the list, in rising order.
  std::vector<std::pair<int64_t, size_t>> goals;
  goals.reserve(secondsOfDay.size());
  for (size_t n = 0; n < secondsOfDay.size(); ++n) {
    const int64_t t = secondsOfDay[n];
    goals.emplace_back(t >= start ? t : t + kSecondsPerDay, n);
  }
  std::sort(goals.begin(), goals.end());
  // A time is reached at the first sample whose clock, counted across
  // midnight, stands at or past it; a later time is reached there or
  // further on, so one walk serves the times in rising order.
  size_t next = 0;
  int64_t day = 0;
  int64_t previous = start;
  for (int32_t i = 1; i <= last && next < goals.size(); ++i) {
    const int64_t t = SecondsOfDay(run.Samples[static_cast<size_t>(i)]);
    if (t < previous - kHalfDay) {
      if (day == 1) break;
      day = 1;
    }
    const int64_t reached = t + day * kSecondsPerDay;
    for (; next < goals.size() && goals[next].first <= reached; ++next) found[goals[next].second] = i;
    previous = t;
  }
  return found;
}

}  // namespace lenta
