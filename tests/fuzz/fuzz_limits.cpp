// The limits file's reader on arbitrary text. A text is either refused with
// one of the limits file's messages naming one of its lines, or read into
// rows of finite kilometres and limits that are not negative. The table of
// the rows gives at every row end, just beside it, between the ends and
// beyond them, for every colour, the lowest limit a scan of the rows gives,
// looked up alone and along a walk with a cursor.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/Limits.h"
#include "data/Error.h"

namespace {

using lenta::IndicationColour;
using lenta::LimitRow;
using lenta::MessageId;

[[noreturn]] void Fail(const char* what, size_t size) {
  std::fprintf(stderr, "fuzz_limits: %s (input of %zu bytes)\n", what, size);
  std::abort();
}

// The scan is quadratic; the ends looked at are held to a number that keeps
// an input cheap.
constexpr size_t kMaxEndsLookedAt = 48;

bool IsLimitsMessage(MessageId id) {
  return id == MessageId::LimitsHeaderMissing || id == MessageId::LimitsHeaderWrong ||
         id == MessageId::LimitsThreeFields || id == MessageId::LimitsFourFields ||
         id == MessageId::LimitsNotAKilometre || id == MessageId::LimitsNotASpeedLimit ||
         id == MessageId::LimitsNotAColour || id == MessageId::LimitsNegative;
}

std::optional<double> ScannedLimit(const std::vector<LimitRow>& rows, double km, IndicationColour colour) {
  std::optional<double> lowest;
  for (const LimitRow& row : rows) {
    const bool holds = std::min(row.FromKm, row.ToKm) <= km && km <= std::max(row.FromKm, row.ToKm);
    const bool ofColour = row.Colour == IndicationColour::None || row.Colour == colour;
    if (holds && ofColour && (!lowest || row.LimitKmh < *lowest)) lowest = row.LimitKmh;
  }
  return lowest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<LimitRow> rows;
  try {
    rows = lenta::ParseLimits(text);
  } catch (const lenta::Error& e) {
    const int64_t lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (!IsLimitsMessage(e.Id())) Fail("a refusal with another message", size);
    if (e.Line() < 1 || e.Line() > lines) Fail("a refusal naming no line of the text", size);
    return 0;
  }
  std::vector<double> ends;
  for (const LimitRow& row : rows) {
    if (!std::isfinite(row.FromKm) || !std::isfinite(row.ToKm) || !std::isfinite(row.LimitKmh) || row.LimitKmh < 0)
      Fail("a row with a kilometre or a limit that is none", size);
    if (ends.size() < kMaxEndsLookedAt) ends.insert(ends.end(), {row.FromKm, row.ToKm});
  }
  const lenta::SpeedLimits limits(rows);
  if (limits.RowCount() != rows.size()) Fail("a table of another number of rows", size);

  std::sort(ends.begin(), ends.end());
  std::vector<double> kms{-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  for (size_t i = 0; i < ends.size(); ++i) {
    const double end = ends[i];
    kms.insert(kms.end(), {end, std::nextafter(end, -INFINITY), std::nextafter(end, INFINITY)});
    if (i > 0) kms.push_back(ends[i - 1] / 2 + end / 2);
  }
  // Up the line, then down it, then in jumps.
  std::vector<double> walk(kms);
  std::sort(walk.begin(), walk.end());
  const std::vector<double> up(walk);
  walk.insert(walk.end(), up.rbegin(), up.rend());
  for (size_t i = 0; i < kms.size(); i += 2) walk.push_back(kms[(i * 7) % kms.size()]);

  lenta::SpeedLimits::Cursor cursors[lenta::kColourCount];
  for (double km : walk) {
    for (int c = 0; c < lenta::kColourCount; ++c) {
      const auto colour = static_cast<IndicationColour>(c);
      const std::optional<double> expected = ScannedLimit(rows, km, colour);
      if (limits.LimitAt(km, colour) != expected) Fail("a lookup gives another limit than the scan", size);
      if (limits.LimitAt(km, colour, cursors[c]) != expected) Fail("a walk gives another limit than the scan", size);
    }
  }
  return 0;
}
