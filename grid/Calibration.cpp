/*
 * Converts recorded distance in metres to line kilometres and back, along straight lines between
 * calibration points. The constructor sorts the points, refuses any that conflict and works out
 * the slopes once; the lookups rely on that order and on both values being strictly monotonic.
 * Beyond the ends the first and last segments go on, and a single point counts one kilometre per
 * 1000 metres. A caller's Cursor remembers the last segment, so that neighbouring lookups skip the
 * search.
 */
#include "grid/Calibration.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "data/Error.h"

namespace lenta {

namespace {

// A point with its place in the list as given, for the messages.
struct GivenPoint {
  CalibrationPoint Point;
  size_t Number = 0;  // 1-based

  // How a message names it: a point of a file by its line, which the
  // error carries; any other by its number in the list.
  std::string Name() const { return Point.Line > 0 ? "this point" : "point " + std::to_string(Number); }
  // Of two points in conflict, the one given later is named.
  bool GivenAfter(const GivenPoint& other) const {
    // Lines are compared only when both points have one; otherwise the place in the list decides.
    return Point.Line > 0 && other.Point.Line > 0 ? Point.Line > other.Point.Line : Number > other.Number;
  }
};

// The varying part of the id is the point's number, left empty when the error already carries a
// line.
Error Refused(MessageId id, const std::string& message, const GivenPoint& point) {
  Error error(ErrorKind::Convert, message);
  error.SetLine(point.Point.Line);
  error.SetId(id, point.Point.Line > 0 ? std::string() : std::to_string(point.Number));
  return error;
}

Error PointTwice(const GivenPoint& later) {
  return Refused(MessageId::CalibrationPointTwice,
                 later.Name() + " of the calibration stands at the recorded distance of another", later);
}

}  // namespace

Error PointGivenTwice(const CalibrationPoint& later, size_t number) { return PointTwice({later, number}); }

// `countUp` matters only for a single point; with two or more, the first two by distance set the
// direction.
Calibration::Calibration(std::vector<CalibrationPoint> points, bool countUp) : countsUp_(countUp) {
  if (points.empty()) {
    Error error(ErrorKind::Convert, "the calibration has no point");
    error.SetId(MessageId::CalibrationEmpty);
    throw error;
  }
  std::vector<GivenPoint> given;
  given.reserve(points.size());
  for (const CalibrationPoint& p : points) given.push_back({p, given.size() + 1});
  // Sorting puts equal distances side by side, so comparing neighbours finds every duplicate.
  // Being stable, it keeps such points in the order given.
  std::stable_sort(given.begin(), given.end(),
                   [](const GivenPoint& a, const GivenPoint& b) { return a.Point.Metres < b.Point.Metres; });
  if (given.size() > 1) countsUp_ = given[1].Point.Km > given[0].Point.Km;
  for (size_t i = 1; i < given.size(); ++i) {
    const CalibrationPoint& before = given[i - 1].Point;
    const CalibrationPoint& p = given[i].Point;
    const GivenPoint& later = given[i].GivenAfter(given[i - 1]) ? given[i] : given[i - 1];
    if (p.Metres == before.Metres) throw PointTwice(later);
    // The direction is that of the first pair. Kilometres 10, 11, 10.5 are refused at the third
    // point, which falls where the first pair rises. With the check above, this also keeps both
    // divisions below from dividing by zero.
    if (p.Km == before.Km || (p.Km > before.Km) != countsUp_) {
      throw Refused(MessageId::CalibrationOutOfOrder,
                    later.Name() + " of the calibration is out of order: the kilometres must rise or fall strictly with the "
                        "recorded distance",
                    later);
    }
  }
  points.clear();
  for (const GivenPoint& g : given) points.push_back(g.Point);
  points_ = std::move(points);
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    const CalibrationPoint& a = points_[i];
    const CalibrationPoint& b = points_[i + 1];
    // From 0 m at km 10 to 2000 m at km 12.5, the slope is 0.00125 km per metre and its inverse
    // 800 metres per km.
    slopes_.push_back((b.Km - a.Km) / (b.Metres - a.Metres));
    inverseSlopes_.push_back((b.Metres - a.Metres) / (b.Km - a.Km));
  }
  constexpr double kBeyond = std::numeric_limits<double>::infinity();
  if (points_.size() == 1) {
    doubleSegments_.push_back({-kBeyond, kBeyond, static_cast<double>(points_[0].Km), countsUp_ ? 1e-3 : -1e-3});
  }
  for (size_t i = 0; i < slopes_.size(); ++i) {
    // The outer bounds are infinite, so distances before the first point or past the last still
    // fall in a segment.
    doubleSegments_.push_back({i == 0 ? -kBeyond : static_cast<double>(points_[i].Metres),
                               i + 1 == slopes_.size() ? kBeyond : static_cast<double>(points_[i + 1].Metres),
                               static_cast<double>(points_[i].Km), static_cast<double>(slopes_[i])});
  }
}

// Needs at least two points, or the size less two would wrap around. With points at 0, 1000 and
// 2000 m, 1000 gives segment 1, 2500 is held to 1 and -5 to 0.
size_t Calibration::SegmentOfMetres(Extended metres) const {
  // The first point beyond `metres`, less one, held to the first and last
  // segments so that the ends go on along them.
  const auto beyond = std::upper_bound(points_.begin(), points_.end(), metres,
                                       [](Extended m, const CalibrationPoint& p) { return m < p.Metres; });
  const size_t after = static_cast<size_t>(beyond - points_.begin());
  return std::min(after == 0 ? 0 : after - 1, points_.size() - 2);
}

size_t Calibration::SegmentOfKm(Extended km) const {
  // Falling kilometres need the comparison turned round, as upper_bound relies on the order of the
  // points. For 12, 11, 10, km 11 gives segment 1.
  const auto beyond = countsUp_ ? std::upper_bound(points_.begin(), points_.end(), km,
                                                   [](Extended k, const CalibrationPoint& p) { return k < p.Km; })
                                : std::upper_bound(points_.begin(), points_.end(), km,
                                                   [](Extended k, const CalibrationPoint& p) { return k > p.Km; });
  const size_t after = static_cast<size_t>(beyond - points_.begin());
  return std::min(after == 0 ? 0 : after - 1, points_.size() - 2);
}

// Uses the same half-open bounds as SegmentOfMetres, so a remembered segment and a fresh search
// agree at a point: it belongs to the segment it begins.
bool Calibration::HoldsMetres(size_t segment, Extended metres) const {
  const bool first = segment == 0;
  const bool last = segment + 2 == points_.size();
  return (first || metres >= points_[segment].Metres) && (last || metres < points_[segment + 1].Metres);
}

bool Calibration::HoldsKm(size_t segment, Extended km) const {
  const bool first = segment == 0;
  const bool last = segment + 2 == points_.size();
  if (countsUp_) return (first || km >= points_[segment].Km) && (last || km < points_[segment + 1].Km);
  return (first || km <= points_[segment].Km) && (last || km > points_[segment + 1].Km);
}

Extended Calibration::KmAt(Extended metres) const {
  Cursor cursor;
  return KmAt(metres, cursor);
}

Extended Calibration::MetresAt(Extended km) const {
  Cursor cursor;
  return MetresAt(km, cursor);
}

Extended Calibration::KmAt(Extended metres, Cursor& cursor) const {
  if (points_.size() == 1) {
    const Extended km = (metres - points_[0].Metres) / 1000;
    return points_[0].Km + (countsUp_ ? km : -km);
  }
  size_t s = cursor.Segment;
  // The index is checked before HoldsMetres reads the points, so a cursor left from a longer
  // calibration leads to a new search.
  if (s + 1 >= points_.size() || !HoldsMetres(s, metres)) cursor.Segment = s = SegmentOfMetres(metres);
  return points_[s].Km + (metres - points_[s].Metres) * slopes_[s];
}

double Calibration::KmAtInDouble(double metres, Cursor& cursor) const {
  size_t s = cursor.Segment;
  if (s >= doubleSegments_.size() || !(metres >= doubleSegments_[s].From && metres < doubleSegments_[s].To)) {
    cursor.Segment = s = points_.size() == 1 ? 0 : SegmentOfMetres(metres);
  }
  const DoubleSegment& segment = doubleSegments_[s];
  // The first segment begins at minus infinity, which cannot serve as a base for the sum, so the
  // distance of its point is taken instead.
  const double from = points_.size() == 1 || s == 0 ? static_cast<double>(points_[s].Metres) : segment.From;
  return segment.Km + (metres - from) * segment.Slope;
}

Extended Calibration::MetresAt(Extended km, Cursor& cursor) const {
  if (points_.size() == 1) {
    const Extended metres = (km - points_[0].Km) * 1000;
    // When counting down from 100 m at km 5, km 4.5 gives -500, which is turned round to reach 600
    // m.
    return points_[0].Metres + (countsUp_ ? metres : -metres);
  }
  size_t s = cursor.Segment;
  if (s + 1 >= points_.size() || !HoldsKm(s, km)) cursor.Segment = s = SegmentOfKm(km);
  return points_[s].Metres + (km - points_[s].Km) * inverseSlopes_[s];
}

}  // namespace lenta
