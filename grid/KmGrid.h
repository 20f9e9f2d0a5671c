#pragma once
// The kilometre grid, one rule for everything that draws it or reads it:
// line i stands at column Offset + Round(i * 1000 / Scale -+ GridShift) and
// is labelled KmPosts[i] (the table of KmInit). The chart draws its lines
// from here, the readout reads the kilometre at a column, the go-to and the
// measurements find the place of a kilometre, and the print finds the
// columns of its range.
//
// With a calibration the grid is that of the true kilometre instead: a line
// for each whole kilometre k within the chart at column Offset + Round(d(k) /
// Scale -+ GridShift), d(k) the recorded distance at which the calibration
// reaches k, labelled k, and it reads the calibration's kilometre at the
// distance of a column. It has no last line then.
#include <cstdint>
#include <optional>
#include <string>

#include "data/Arith.h"
#include "data/ChartRound.h"
#include "grid/Calibration.h"
#include "scale/KmTable.h"

namespace lenta {

// How the kilometre grid stands at the moment.
struct KmGridView {
  int32_t Offset = 0;
  // The sense in which GridShift moves the lines: the counting direction
  // that the last redraw read.
  bool ShiftCountsUp = true;
  // The direction in which the labels in KmPosts were counted: the counting
  // direction of the last KmInit.
  bool LabelsCountUp = true;
  // The true kilometre, when the view has one; it must outlive the grid.
  const Calibration* TrueKm = nullptr;
};

// Lines First to End - 1 of the grid.
struct KmLineRange {
  int32_t First = 0;
  int32_t End = 0;
};

// The true kilometres First, First + Step, ... up to Last whose lines a
// calibrated grid draws; none when Last < First. Step is 1 unless the chart
// holds more than kMostTrueKmLines of them, when it is the smallest power
// of ten that brings them within it.
struct TrueKmLines {
  int64_t First = 0;
  int64_t Last = -1;
  int64_t Step = 1;
};
inline constexpr int64_t kMostTrueKmLines = 100'000;

class KmGrid {
 public:
  static constexpr int32_t kLastLine = kKmPostCount - 1;

  // The grid of `table` at `scale` metres per pixel, standing as `view`
  // says. The table is read, not copied: it must outlive the grid.
  KmGrid(const KmTable& table, int32_t scale, const KmGridView& view);

  int32_t Scale() const { return scale_; }
  int32_t Offset() const { return view_.Offset; }
  const Calibration* TrueKm() const { return view_.TrueKm; }
  // The label of line i, 0 to kLastLine.
  float Label(int32_t i) const { return table_.KmPosts[static_cast<size_t>(i)]; }

  // The column of line i less the offset: Round(i * 1000 / Scale -+
  // GridShift), the quotient and the sum in extended precision. A sum that
  // cannot be rounded is "Invalid floating point operation" (Error), as it
  // is for a zero scale.
  int64_t LineColumn(int32_t i) const {
    return ChartRound(static_cast<Extended>(i * 1000) / scale_ + shift_);
  }

  // The lines a chart `width` columns wide shows: those whose kilometre,
  // from i * 1000 to (i + 1) * 1000 metres placed at the offset without the
  // grid shift, overlaps it. Its first division by the scale is the redraw's
  // first: a zero scale throws the division error here.
  KmLineRange LinesOn(int32_t width) const;

  // With a calibration: the kilometres whose lines a chart `width` columns
  // wide shows, those whose kilometre, from k to k + 1 placed at the offset
  // without the grid shift, overlaps it. A zero scale throws the division
  // error, as LinesOn does.
  TrueKmLines TrueLinesOn(int32_t width) const;
  // The column of the line of true kilometre k less the offset:
  // Round(d(k) / Scale -+ GridShift). Throws Error where it cannot be
  // rounded.
  int64_t TrueLineColumn(int64_t k) const {
    Calibration::Cursor cursor;
    return TrueLineColumn(k, cursor);
  }
  // The same along the lines, the calibration's lookup carried on from the
  // line before.
  int64_t TrueLineColumn(int64_t k, Calibration::Cursor& cursor) const {
    return ChartRound(view_.TrueKm->MetresAt(static_cast<Extended>(k), cursor) / scale_ + shift_);
  }

  // The kilometre position under column X in metres, read off the grid as
  // it is drawn: the label of the line at or behind X plus (labels counting
  // up) or minus (counting down) the share of the way to the next line,
  // rounded to the metre. None when the scale is 0, when X lies outside
  // lines 0 to kLastLine, or when a position cannot be worked out.
  std::optional<int64_t> MetresAt(int64_t X) const;

  // The first place along the run, in metres, at which the grid reads
  // `metres` (a kilometre times 1000), the inverse of MetresAt: on the
  // stretch from line i to line i + 1 the grid reads label i plus or minus
  // the share of the way, and the place is that share of the way between
  // the two lines' columns. None when the scale is 0 or no stretch reads
  // the value.
  std::optional<Extended> PlaceOf(Extended metres) const;

  // Where the grid would read `metres`, were it to go on a kilometre a line
  // past its last line: none when the value does not lie beyond the last
  // line's label in the counting direction, or when the scale is 0.
  std::optional<Extended> PlaceBeyondEnd(Extended metres) const;

  // The label of the last line, as the chart writes it ("5000"); the grid
  // of the table, not a calibrated one.
  std::string LastLineLabel() const;

 private:
  // The direction of the labels: +1 counting up, -1 down.
  Extended Sense() const { return view_.LabelsCountUp ? 1 : -1; }

  const KmTable& table_;
  int32_t scale_;
  KmGridView view_;
  Extended shift_;  // -GridShift counting up, +GridShift counting down
};

}  // namespace lenta
