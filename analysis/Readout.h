#pragma once
// What the chart shows under one column: the kilometre position read off the
// kilometre grid (KmGrid::MetresAt) and the sample whose stretch of the run
// the column lies in, with their values as text. Nothing here throws: where
// a value cannot be worked out, the readout shows kNoValue instead.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/Run.h"
#include "data/TSample.h"
#include "data/TimeText.h"
#include "grid/KmGrid.h"

namespace lenta {

// The text of a field that has no value.
inline constexpr std::string_view kNoValue = "\u2014";

// The sample under column X at `scale` metres per pixel, 1 to
// SampleCount - 1, or 0 for none. Sample i stands for the stretch of the
// chart that its indication bar covers: from the column of its predecessor
// (left out, except for sample 1, whose stretch begins at the column of
// distance 0) to its own column (taken in), in whichever direction the run
// goes there. None when no run is loaded,
// when the scale is 0 or when no stretch holds X (before the start or beyond
// the end of the run). Where stretches overlap because the distance steps
// back, the later sample counts, as its bar is painted over the earlier.
//
// Column of a distance d: Offset + Round(d / scale), the quotient held within
// +-2^62 so that it can always be rounded; such a distance lies beyond every
// column on any screen.
//
// Uses binary search when the run's distances never decrease, otherwise a
// scan from the end that passes over the blocks of the run's summary (where
// it covers the run) that cannot hold X.
int32_t SampleAt(const Run& run, int32_t scale, int32_t offset, int64_t X);
// The same by the scan, whatever the order of the distances.
int32_t SampleAtByScan(const Run& run, int32_t scale, int32_t offset, int64_t X);

// The texts of the readout; each is kNoValue where there is no value.
struct Readout {
  std::string Km;     // "12.345"
  std::string Time;   // "10:30:15"
  std::string Speed;  // km/h, one decimal
  std::string Aux;    // the shortest text that reads back as the value
  std::string Code;   // the indication code
  std::string Step;   // the step value

  bool operator==(const Readout&) const = default;
};

// Every field kNoValue.
Readout EmptyReadout();

// The readout for column X of the run on the grid: the kilometre the grid
// reads there, and the sample under X at the grid's scale and offset.
Readout ReadoutAt(const Run& run, const KmGrid& grid, int64_t X);

// Metres as kilometres with three decimals: 12345 gives "12.345", -500
// gives "-0.500".
std::string KmText(int64_t metres);
// One decimal, correctly rounded, with a point under every locale; a value
// that rounds to zero has no sign.
std::string SpeedText(float kmh);
// The shortest text that reads back as the same single ("4.25", "3.5", "4").
std::string AuxText(float value);

}  // namespace lenta
