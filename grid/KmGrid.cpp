#include "grid/KmGrid.h"

#include <algorithm>
#include <cmath>

#include "data/Error.h"
#include "grid/LabelText.h"

namespace lenta {

namespace {

// A column this far out lies beyond every line; X less the offset stays
// within the 64-bit range.
constexpr int64_t kFar = int64_t{1} << 62;
// Metres of a reading beyond this cannot be rounded; kilometres of lines
// beyond kLineReach are not drawn, so that their count stays in range.
constexpr Extended kKmReach = 0x1p62L;
constexpr Extended kLineReach = 0x1p60L;

}  // namespace

KmGrid::KmGrid(const KmTable& table, int32_t scale, const KmGridView& view)
    : table_(table),
      scale_(scale),
      view_(view),
      shift_(view.ShiftCountsUp ? -static_cast<Extended>(table.GridShift) : static_cast<Extended>(table.GridShift)) {}

TrueKmLines KmGrid::TrueLinesOn(int32_t width) const {
  const Extended scale = scale_;
  const Extended offset = view_.Offset;
  static_cast<void>(Divide(1000.0L, scale));
  // The recorded distances at the chart's edges, and the kilometres there;
  // the function is monotone, so the kilometres between lie between them.
  const Extended a = view_.TrueKm->KmAt((0 - offset) * scale);
  const Extended b = view_.TrueKm->KmAt((width - offset) * scale);
  const Extended lo = std::min(a, b);
  const Extended hi = std::max(a, b);
  TrueKmLines lines;
  if (!(lo > -kLineReach && hi < kLineReach)) return lines;
  // k + 1 > lo and k < hi.
  lines.First = static_cast<int64_t>(std::floor(lo));
  lines.Last = static_cast<int64_t>(std::ceil(hi)) - 1;
  while ((lines.Last - lines.First) / lines.Step >= kMostTrueKmLines) lines.Step *= 10;
  if (lines.Step > 1) {
    // The first multiple of the step at or after First.
    const int64_t rest = lines.First % lines.Step;
    lines.First += rest == 0 ? 0 : (rest > 0 ? lines.Step - rest : -rest);
  }
  return lines;
}

KmLineRange KmGrid::LinesOn(int32_t width) const {
  const Extended scale = scale_;
  const Extended offset = view_.Offset;
  // Line i is on the chart when its kilometre, placed without the grid
  // shift, ends right of the left edge and starts left of the right one.
  const Extended firstEnd = Divide(1000.0L, scale);
  auto endsRightOfLeftEdge = [&](int32_t i) {
    const Extended q = i == 0 ? firstEnd : static_cast<Extended>((i + 1) * 1000) / scale;
    return q + offset > 0;
  };
  auto startsLeftOfRightEdge = [&](int32_t i) { return static_cast<Extended>(i * 1000) / scale + offset < width; };

  // Both tests are monotone in i (the quotients grow with i for a positive
  // scale and fall for a negative one), so the lines on the chart form one
  // run: where it begins is where the test that turns true does, where it
  // ends where the other one turns false, both found by bisection. This
  // gives exactly the lines that testing each of the kKmPostCount entries
  // would give.
  const bool rising = scale > 0;
  auto enters = [&](int32_t i) { return rising ? endsRightOfLeftEdge(i) : startsLeftOfRightEdge(i); };
  auto stays = [&](int32_t i) { return rising ? startsLeftOfRightEdge(i) : endsRightOfLeftEdge(i); };
  int32_t lo = 0;
  int32_t hi = kKmPostCount;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (enters(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  KmLineRange range{lo, lo};
  hi = kKmPostCount;
  while (range.End < hi) {
    const int32_t mid = range.End + (hi - range.End) / 2;
    if (stays(mid)) {
      range.End = mid + 1;
    } else {
      hi = mid;
    }
  }
  return range;
}

std::optional<int64_t> KmGrid::MetresAt(int64_t X) const {
  if (scale_ == 0 || X >= kFar || X <= -kFar) return std::nullopt;
  const int64_t target = X - view_.Offset;
  if (view_.TrueKm) {
    // The distance at the column, the grid's shift taken back, so that the
    // column of a line reads its kilometre.
    const Extended distance = (static_cast<Extended>(target) - shift_) * static_cast<Extended>(scale_);
    const Extended metres = view_.TrueKm->KmAt(distance) * 1000;
    if (!(std::fabs(metres) < kKmReach)) return std::nullopt;
    return Round(metres);
  }
  try {
    // Lines move right with i for a positive scale, left for a negative one.
    const bool rising = scale_ > 0;
    auto behind = [&](int32_t i) { return rising ? LineColumn(i) <= target : LineColumn(i) >= target; };
    // The last line at or behind the column.
    int32_t lo = 0;
    int32_t hi = kKmPostCount;
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (behind(mid)) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    const int32_t i = lo - 1;
    if (i < 0) return std::nullopt;
    const Extended xi = static_cast<Extended>(LineColumn(i));
    Extended share = 0;
    if (i < kLastLine) {
      const Extended next = static_cast<Extended>(LineColumn(i + 1));
      share = (static_cast<Extended>(target) - xi) / (next - xi);
    } else if (static_cast<Extended>(target) != xi) {
      return std::nullopt;  // beyond the last line
    }
    const Extended label = Label(i);
    const Extended metres = label * 1000 + (view_.LabelsCountUp ? share : -share) * 1000;
    return Round(metres);
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::optional<Extended> KmGrid::PlaceOf(Extended metres) const {
  if (scale_ == 0 || !std::isfinite(metres)) return std::nullopt;
  const Extended scale = scale_;
  if (view_.TrueKm) {
    const Extended place = view_.TrueKm->MetresAt(metres / 1000) + shift_ * scale;
    return std::isfinite(place) ? std::optional<Extended>(place) : std::nullopt;
  }
  const Extended sense = Sense();
  try {
    Extended here = static_cast<Extended>(LineColumn(0));
    for (int32_t i = 0; i < kKmPostCount; ++i) {
      const Extended share = (metres - static_cast<Extended>(Label(i)) * 1000) / 1000 * sense;
      if (i == kLastLine) return share == 0 ? std::optional<Extended>(here * scale) : std::nullopt;
      const Extended next = static_cast<Extended>(LineColumn(i + 1));
      // Two lines in one column leave no stretch to read between them.
      if (share >= 0 && share < 1 && next != here) return (here + share * (next - here)) * scale;
      here = next;
    }
  } catch (const Error&) {
    // A grid shift too large to place a line: nothing reads the value.
  }
  return std::nullopt;
}

std::optional<Extended> KmGrid::PlaceBeyondEnd(Extended metres) const {
  if (scale_ == 0 || !std::isfinite(metres) || view_.TrueKm) return std::nullopt;
  const Extended beyond = (metres - static_cast<Extended>(Label(kLastLine)) * 1000) * Sense();
  if (!(beyond > 0)) return std::nullopt;
  try {
    return static_cast<Extended>(LineColumn(kLastLine)) * static_cast<Extended>(scale_) + beyond;
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::string KmGrid::LastLineLabel() const {
  char text[kFloatTextSize];
  return {text, FormatWhole(Label(kLastLine), text)};
}

}  // namespace lenta
