/*
 * Keeps the settings that decide how a run is read, each beside the origin it was given by, and
 * turns them into what the grid and the event search take. A setter drops whatever was derived
 * from the old value, so a stale table or calibration cannot outlive it. The order is: set the
 * values, read the named files, resolve the calibration against a run, then ask for the counting
 * or the event settings. Tables read from files are shared between copies, so a copy can be
 * resolved for each run without reading them again.
 */
#include "analysis/Reading.h"

#include <utility>

#include <fmt/format.h>

#include "analysis/Review.h"
#include "data/Utf8.h"

namespace lenta {

namespace {

// The views point at string literals, so they stay valid for the whole program. Note that the
// option and keyword of count_up say the opposite of its key: down, not up.
struct FieldNames {
  std::string_view ReviewKey, Option, Keyword;
};

// By ReadingField.
constexpr std::array<FieldNames, kReadingFieldCount> kFieldNames{{
    {"start_km", "--start-km", "start_km"},
    {"count_up", "--down", "down"},
    {"calibration", "--calibration", "calibration"},
    {"stop_speed_kmh", "--stop-speed", "stop_speed"},
    {"stop_min_s", "--stop-min", "stop_min"},
    {"aux_fall", "--aux-fall", "aux_fall"},
    {"margin_kmh", "--margin", "margin"},
    {"overspeed_min_s", "--overspeed-min", "overspeed_min"},
    {"gap_min_s", "--gap-min", "gap_min"},
    {"limits", "--limits", "limits"},
}};

// The enum's value is the index, so the rows of the table must stand in the order of ReadingField;
// a field added to one needs its row at the same position in the other.
const FieldNames& NamesOf(ReadingField field) { return kFieldNames[static_cast<std::size_t>(field)]; }

// How a message names a value: as its origin does, or, for a default, by
// the option that would set it.
std::string NameOf(ReadingField field, const Origin& origin) {
  if (!origin.Name.empty()) return origin.Name;
  return std::string(NamesOf(field).Option);
}

// The exception takes a copy of the origin, so it stays usable after the Reading is gone.
[[noreturn]] void Refuse(const Reading& reading, ReadingField field, const std::string& message) {
  const Origin& origin = reading.OriginOf(field);
  throw ReadingError(field, origin, ErrorKind::Limit, NameOf(field, origin) + " " + message);
}

Origin FromReview(const Review& review, ReadingField field) {
  const std::string_view key = NamesOf(field).ReviewKey;
  const auto line = review.Lines.find(key);
  return {Origin::Kind::Review, std::string(key), line == review.Lines.end() ? 0 : line->second};
}

}  // namespace

std::string_view ReviewKeyOf(ReadingField field) { return NamesOf(field).ReviewKey; }
std::string_view OptionNameOf(ReadingField field) { return NamesOf(field).Option; }
std::string_view KeywordOf(ReadingField field) { return NamesOf(field).Keyword; }

std::string DefaultTextOf(ReadingField field) {
  const Reading reading;
  const EventThresholds& t = reading.Thresholds;
  switch (field) {
    case ReadingField::StartKm:
      return reading.StartKm;
    case ReadingField::StopSpeed:
      return fmt::format("{}", t.StopSpeed);
    case ReadingField::StopMin:
      return fmt::format("{}", t.StopMinSeconds);
    case ReadingField::AuxFall:
      return fmt::format("{}", t.AuxFall);
    case ReadingField::Margin:
      return fmt::format("{}", t.Margin);
    case ReadingField::OverspeedMin:
      return fmt::format("{}", t.OverspeedMinSeconds);
    case ReadingField::GapMin:
      return fmt::format("{}", t.GapMinSeconds);
    case ReadingField::CountUp:
    case ReadingField::Calibration:
    case ReadingField::Limits:
      break;
  }
  return {};
}

void Reading::SetStartKm(std::string text, Origin origin) {
  StartKm = std::move(text);
  OriginOf(ReadingField::StartKm) = std::move(origin);
}

void Reading::SetCountUp(bool countUp, Origin origin) {
  // TrueKm was built for one direction. The comparison has to come before the assignment below,
  // and setting the same direction again keeps the calibration.
  if (countUp != CountUp) TrueKm.reset();
  CountUp = countUp;
  OriginOf(ReadingField::CountUp) = std::move(origin);
}

void Reading::SetCalibrationPoints(std::vector<CalibrationPoint> points, Origin origin) {
  CalibrationPoints = std::move(points);
  // ResolveCalibration builds from points only when TrueKm is null, so without this the old points
  // would stay in force. A named calibration file is left alone and still wins once read.
  TrueKm.reset();
  OriginOf(ReadingField::Calibration) = std::move(origin);
}

void Reading::SetCalibrationFile(std::string path, Origin origin) {
  CalibrationFile = std::move(path);
  // ReadFiles loads only where the table is null; this makes it read again, even for the same
  // path.
  CalibrationPlaces.reset();
  TrueKm.reset();
  OriginOf(ReadingField::Calibration) = std::move(origin);
}

void Reading::SetThreshold(ReadingField field, double value, Origin origin) {
  EventThresholds& t = Thresholds;
  switch (field) {
    case ReadingField::StopSpeed: t.StopSpeed = value; break;
    case ReadingField::AuxFall: t.AuxFall = value; break;
    case ReadingField::Margin: t.Margin = value; break;
    // Returns before the origin is written, so a field of another type keeps both its value and
    // its origin.
    default: return;
  }
  OriginOf(field) = std::move(origin);
}

void Reading::SetSeconds(ReadingField field, int64_t seconds, Origin origin) {
  EventThresholds& t = Thresholds;
  switch (field) {
    case ReadingField::StopMin: t.StopMinSeconds = seconds; break;
    case ReadingField::OverspeedMin: t.OverspeedMinSeconds = seconds; break;
    case ReadingField::GapMin: t.GapMinSeconds = seconds; break;
    default: return;
  }
  OriginOf(field) = std::move(origin);
}

void Reading::SetLimitsFile(std::string path, FileKinds kinds, Origin origin) {
  LimitsFile = std::move(path);
  LimitsKinds = kinds;
  // The table and its digest go together, so that the digest never describes another file. A
  // pointer handed out earlier by Events() may dangle after this.
  Limits.reset();
  LimitsSha256.clear();
  OriginOf(ReadingField::Limits) = std::move(origin);
}

void Reading::Check() const {
  (void)Km();
  const EventThresholds& t = Thresholds;
  if (t.StopSpeed < 0) Refuse(*this, ReadingField::StopSpeed, "cannot be negative");
  if (t.StopMinSeconds < 0) Refuse(*this, ReadingField::StopMin, "cannot be negative");
  // Written as a negation so that NaN is refused along with 0 and negative values.
  if (!(t.AuxFall > 0)) Refuse(*this, ReadingField::AuxFall, "needs a fall above 0");
  if (t.OverspeedMinSeconds < 0) Refuse(*this, ReadingField::OverspeedMin, "cannot be negative");
  if (t.GapMinSeconds < 0) Refuse(*this, ReadingField::GapMin, "cannot be negative");
}

void Reading::ReadFiles() {
  if (!CalibrationFile.empty() && !CalibrationPlaces) {
    CalibrationPlaces = std::make_shared<const CalibrationTable>(ReadCalibrationFile(CalibrationFile));
  }
  if (!LimitsFile.empty() && !Limits) {
    // Nothing is stored until the read succeeds: after a throw Limits is still null and the next
    // call tries again, while a calibration table read above is kept.
    LimitsRead read = ReadLimitsFileAndDigest(LimitsFile, LimitsKinds);
    Limits = std::make_shared<const SpeedLimits>(std::move(read.Limits));
    LimitsSha256 = std::move(read.Sha256Hex);
  }
}

void Reading::ResolveCalibration(const Run& run, std::string_view runName) {
  // Places depend on the run and are resolved anew each time. They are null until ReadFiles has
  // run, so calling this earlier falls through to the points or to no calibration.
  if (CalibrationPlaces) {
    TrueKm = CalibrationOf(*CalibrationPlaces, run, CountUp, runName);
  } else if (!CalibrationPoints.empty()) {
    if (!TrueKm) TrueKm = std::make_shared<const Calibration>(CalibrationPoints, CountUp);
  } else {
    TrueKm.reset();
  }
}

Reading Reading::ResolvedFor(const Run& run, std::string_view runName) const {
  Reading resolved = *this;
  resolved.ResolveCalibration(run, runName);
  return resolved;
}

Reading Reading::ResolvedAmongMany(const Run& run) const {
  try {
    return ResolvedFor(run);
  } catch (const Error& e) {
    // Without places the error concerns the points, and there is no file to name, so it passes
    // unchanged.
    if (!CalibrationPlaces) throw;
    std::string where = CalibrationFile;
    // The line moves into the text, as in "places.csv:7: message", because the new Error carries
    // none.
    if (e.Line() > 0) where += ":" + std::to_string(e.Line());
    throw Error(e.Kind(), where + ": " + e.Message());
  }
}

void Reading::ResolvePoints() {
  if (CalibrationFile.empty() && !CalibrationPoints.empty()) {
    TrueKm = std::make_shared<const Calibration>(CalibrationPoints, CountUp);
  }
}

KmCounting Reading::Km() const {
  KmCounting km;
  try {
    km = KmCountingOf(StartKm, CountUp);
  } catch (const Error& e) {
    const Origin& origin = OriginOf(ReadingField::StartKm);
    const std::string message = origin.From == Origin::Kind::Review
                                    ? "the start kilometre " + QuotedText(StartKm) + ": " + e.Message()
                                    : NameOf(ReadingField::StartKm, origin) + " " + StartKm + ": " + e.Message();
    throw ReadingError(ReadingField::StartKm, origin, e.Kind(), message);
  }
  km.TrueKm = TrueKm;
  return km;
}

// The limits go out as a bare pointer, null when none were read, so this Reading or a copy sharing
// the table must outlive the use of the settings.
EventSettings Reading::Events() const { return {Thresholds, Km(), Limits.get()}; }

void TakeReview(Reading& reading, const Review& review) {
  reading.SetStartKm(review.View.StartKm, FromReview(review, ReadingField::StartKm));
  reading.SetCountUp(review.View.CountUp, FromReview(review, ReadingField::CountUp));
  const EventThresholds& t = review.Thresholds;
  const std::pair<ReadingField, double> measures[] = {
      {ReadingField::StopSpeed, t.StopSpeed}, {ReadingField::AuxFall, t.AuxFall}, {ReadingField::Margin, t.Margin}};
  for (const auto& [field, value] : measures) reading.SetThreshold(field, value, FromReview(review, field));
  const std::pair<ReadingField, int64_t> seconds[] = {{ReadingField::StopMin, t.StopMinSeconds},
                                                      {ReadingField::OverspeedMin, t.OverspeedMinSeconds},
                                                      {ReadingField::GapMin, t.GapMinSeconds}};
  for (const auto& [field, value] : seconds) reading.SetSeconds(field, value, FromReview(review, field));
  // A review without points leaves earlier ones in place, whereas the other settings are
  // overwritten, an empty limits file included. Values meant to override the review must therefore
  // be set after it.
  if (!review.Calibration.empty()) {
    reading.SetCalibrationPoints(review.Calibration, FromReview(review, ReadingField::Calibration));
  }
  reading.SetLimitsFile(review.LimitsFile, FileKinds::RegularOnly, FromReview(review, ReadingField::Limits));
}

}  // namespace lenta
