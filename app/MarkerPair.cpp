#include "app/MarkerPair.h"

#include <array>
#include <string_view>
#include <utility>

#include "analysis/Place.h"

namespace lenta {

namespace {

// The letters, five pixels wide and seven high, row by row.
using Letter = std::array<std::string_view, 7>;
constexpr Letter kLetterA = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
constexpr Letter kLetterB = {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."};

// The letter's top-left corner from the top of the line: right of it and
// above the kilometre labels, whose cells begin at row 10. It stands in a
// cell of the chart's background, as the chart's own labels do, with a
// pixel of room on each side.
constexpr int32_t kLetterLeft = 2;
constexpr int32_t kLetterTop = 2;
constexpr int32_t kCellMargin = 1;

}  // namespace

void PaintMarker(Canvas& canvas, int32_t x, Marker marker) {
  if (x < 0 || x >= canvas.Width()) return;
  const RgbColor color = marker == Marker::A ? kMarkerAColor : kMarkerBColor;
  canvas.SetPenWidth(1);
  canvas.SetPenColor(color);
  canvas.MoveTo(x, 0);
  canvas.LineTo(x, canvas.Height());

  const Letter& letter = marker == Marker::A ? kLetterA : kLetterB;
  const auto letterWidth = static_cast<int32_t>(letter[0].size());
  const auto letterHeight = static_cast<int32_t>(letter.size());
  canvas.SetBrushStyle(BrushMode::bsSolid);
  canvas.SetBrushColor(clSilver);
  canvas.FillRect(x + kLetterLeft - kCellMargin, kLetterTop - kCellMargin, x + kLetterLeft + letterWidth + kCellMargin,
                  kLetterTop + letterHeight + kCellMargin);
  canvas.SetBrushColor(color);
  for (size_t row = 0; row < letter.size(); ++row) {
    const auto y = static_cast<int32_t>(kLetterTop + row);
    for (size_t column = 0; column < letter[row].size(); ++column) {
      if (letter[row][column] != '#') continue;
      const auto left = static_cast<int32_t>(x + kLetterLeft + column);
      canvas.FillRect(left, y, left + 1, y + 1);
    }
  }
}

void MarkerPair::Set(Marker marker, Extended place) { (marker == Marker::A ? a_ : b_) = place; }

void MarkerPair::Clear() {
  a_.reset();
  b_.reset();
  measuredFor_.reset();
}

void MarkerPair::Paint(Canvas& canvas, int32_t offset, int32_t scale) const {
  const std::pair<const std::optional<Extended>&, Marker> markers[] = {{a_, Marker::A}, {b_, Marker::B}};
  for (const auto& [place, marker] : markers) {
    if (!place) continue;
    const std::optional<int64_t> column = ColumnOf(*place, scale);
    if (!column) continue;
    const int64_t x = offset + *column;
    if (x >= 0 && x < canvas.Width()) PaintMarker(canvas, static_cast<int32_t>(x), marker);
  }
}

MeasurementText MarkerPair::Measurement(const Run& run, int32_t scale) {
  if (!a_ || !b_) return EmptyMeasurementText();
  const MeasuredFor now{*a_, *b_, scale, &run};
  if (measuredFor_ != now) {
    measured_ = MeasurementTexts(MeasureBetween(run, scale, *a_, *b_));
    measuredFor_ = now;
  }
  return measured_;
}

}  // namespace lenta
