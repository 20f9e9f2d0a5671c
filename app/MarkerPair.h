#pragma once
// The two markers of the chart as one item: their places along the run,
// what lies between them (kept until the places, the scale or the run
// change, as a long run takes a while to scan), and their painting over a
// finished chart the way the crosshair is painted: a line one pixel wide
// over the whole height in a colour the chart never uses, with the
// marker's letter at the top.
#include <cstdint>
#include <optional>

#include "analysis/Measure.h"
#include "chart/Canvas.h"
#include "chart/Colors.h"
#include "data/Arith.h"
#include "data/Run.h"

namespace lenta {

inline constexpr RgbColor kMarkerAColor = Rgb(0, 0, 255);    // blue
inline constexpr RgbColor kMarkerBColor = Rgb(255, 0, 255);  // magenta

enum class Marker { A, B };

// Paints marker A or B in column x; a column outside the canvas leaves no
// mark. Leaves the pen and the brush in the marker's colour, as the
// crosshair leaves its pen: every redraw sets its own tools first.
void PaintMarker(Canvas& canvas, int32_t x, Marker marker);

class MarkerPair {
 public:
  // The markers' places along the run, in metres.
  std::optional<Extended> A() const { return a_; }
  std::optional<Extended> B() const { return b_; }
  bool AnySet() const { return a_ || b_; }

  void Set(Marker marker, Extended place);
  // Both unset; the kept measurement goes too, as it belongs to the run.
  void Clear();

  // The markers set, at the columns they take at `scale` with the chart at
  // `offset`.
  void Paint(Canvas& canvas, int32_t offset, int32_t scale) const;

  // What lies between the markers on the run at `scale`; every field
  // kNoValue unless both are set.
  MeasurementText Measurement(const Run& run, int32_t scale);

 private:
  std::optional<Extended> a_;
  std::optional<Extended> b_;
  struct MeasuredFor {
    Extended A = 0;
    Extended B = 0;
    int32_t Scale = 0;
    const Run* Of = nullptr;
    bool operator==(const MeasuredFor&) const = default;
  };
  std::optional<MeasuredFor> measuredFor_;
  MeasurementText measured_;
};

}  // namespace lenta
