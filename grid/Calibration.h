#pragma once
// The true kilometre of a run: a piecewise-linear function of the recorded
// distance through points whose true kilometre is known (posts, beacons).
// Between two points the kilometre follows the straight line through them;
// before the first and after the last it goes on along the nearest segment.
// One point is a pure shift at one kilometre per 1,000 metres, counting up
// or down as the view counts. Being a function of the recorded distance, it
// maps a run that steps back as well as one that only runs forward.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/Arith.h"
#include "data/Error.h"

namespace lenta {

struct CalibrationPoint {
  Extended Metres = 0;  // the recorded distance of the place
  Extended Km = 0;      // its true kilometre
  // Where the point came from, for messages: the line of its file, or 0 for
  // a point given otherwise (then its 1-based position in the list is named).
  int64_t Line = 0;
};

// The Error the Calibration throws for two points at one recorded distance,
// naming the later of them: by its line, or else as point `number` (1-based)
// of the list. A table of places of another kind (samples, times of day)
// refuses one place given twice with it before the places are looked up.
Error PointGivenTwice(const CalibrationPoint& later, size_t number);

class Calibration {
 public:
  // The function through `points`, given in any order. With one point the
  // kilometre counts up or down by `countUp`; with more it follows the
  // points. Throws Error (a Calibration* message naming the point's line or
  // number) when there is no point, when two points share a recorded
  // distance, or when the kilometres do not rise or fall strictly together
  // with the distances.
  Calibration(std::vector<CalibrationPoint> points, bool countUp);

  // The true kilometre at recorded distance `metres`.
  Extended KmAt(Extended metres) const;
  // The recorded distance at which the function reaches `km`: the inverse of
  // KmAt, defined everywhere since the function is strictly monotone.
  Extended MetresAt(Extended km) const;

  // Where the last lookup ended, so that a walk along the run or along the
  // kilometres, whose places mostly stay within one segment, looks up in
  // constant time; the same values as the lookups without it.
  struct Cursor {
    size_t Segment = 0;
  };
  Extended KmAt(Extended metres, Cursor& cursor) const;
  Extended MetresAt(Extended km, Cursor& cursor) const;
  // KmAt in double precision along a walk, for the kilometres that are
  // doubles anyway (those the speed limits are looked up at): within a
  // micrometre of KmAt for any kilometre below 10^6.
  double KmAtInDouble(double metres, Cursor& cursor) const;
  // Whether the true kilometre rises with the recorded distance.
  bool CountsUp() const { return countsUp_; }
  // The points sorted by recorded distance.
  const std::vector<CalibrationPoint>& Points() const { return points_; }

 private:
  // The segment (index of its first point) that holds or continues to
  // `metres`, and likewise for a kilometre.
  size_t SegmentOfMetres(Extended metres) const;
  size_t SegmentOfKm(Extended km) const;
  // Whether `metres` (a kilometre) lies in the segment or, for an end
  // segment, on its side beyond.
  bool HoldsMetres(size_t segment, Extended metres) const;
  bool HoldsKm(size_t segment, Extended km) const;

  std::vector<CalibrationPoint> points_;
  // Of each segment: km per metre, and metres per km.
  std::vector<Extended> slopes_;
  std::vector<Extended> inverseSlopes_;
  // Each segment in double: where it begins and ends (the end segments
  // reaching to the infinities), its first kilometre and its slope.
  struct DoubleSegment {
    double From, To, Km, Slope;
  };
  std::vector<DoubleSegment> doubleSegments_;
  bool countsUp_ = true;
};

}  // namespace lenta
