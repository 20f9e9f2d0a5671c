#pragma once
// How a run is read: the kilometre at its start and the direction of the
// count, the calibration, the thresholds of its events and the speed
// limits. Every front end builds one Reading (from its defaults, a review,
// its options, keywords or fields) and everything downstream takes what it
// gives. Each value remembers where it came from, so that a value that
// cannot be used is refused in the words of the place it was given in.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/CalibrationFile.h"
#include "analysis/Events.h"
#include "analysis/Limits.h"
#include "data/Error.h"
#include "data/InputFile.h"
#include "data/Run.h"
#include "grid/Calibration.h"
#include "scale/KmInit.h"

namespace lenta {

struct Review;

// Where a value came from.
struct Origin {
  enum class Kind : uint8_t {
    Default,  // nobody gave it
    Option,   // a command line option; Name "--stop-min"
    Keyword,  // a keyword of the Python module; Name "stop_min"
    Review,   // a review file; Name its key "stop_min_s", Line its line
    Field,    // a field of the window; Name its label
  };
  Kind From = Kind::Default;
  std::string Name;
  int64_t Line = 0;  // of the review file, 0 when not known

  friend bool operator==(const Origin&, const Origin&) = default;
};

// The values of a Reading, each with an origin of its own.
enum class ReadingField : uint8_t {
  StartKm,
  CountUp,
  Calibration,
  StopSpeed,
  StopMin,
  AuxFall,
  Margin,
  OverspeedMin,
  GapMin,
  Limits,
};
inline constexpr std::size_t kReadingFieldCount = 10;

// A value of a Reading that cannot be used. Its message names the value as
// its origin does ("--stop-min cannot be negative"); for a value of a review
// the line is set, so that it is reported as FILE:LINE: MESSAGE.
class ReadingError : public Error {
 public:
  ReadingError(ReadingField field, Origin origin, ErrorKind kind, const std::string& message)
      : Error(kind, message), field_(field), origin_(std::move(origin)) {
    SetLine(origin_.Line);
  }
  ReadingField Field() const { return field_; }
  const Origin& From() const { return origin_; }

 private:
  ReadingField field_;
  Origin origin_;
};

struct Reading {
  // As the start kilometre edit holds it; read as the grid reads it.
  std::string StartKm = std::string(kDefaultStartKm);
  bool CountUp = true;

  // The calibration: points in recorded metres (as a review or the window
  // holds them), or the file of places CalibrationFile names, read into
  // CalibrationPlaces. TrueKm is the calibration resolved against one run.
  std::vector<CalibrationPoint> CalibrationPoints;
  std::string CalibrationFile;  // empty without one
  std::shared_ptr<const CalibrationTable> CalibrationPlaces;
  std::shared_ptr<const Calibration> TrueKm;

  EventThresholds Thresholds;

  // The speed limits: the file's name as given (empty without limits), the
  // kinds of file it may be, and once read the table and its SHA-256.
  std::string LimitsFile;
  FileKinds LimitsKinds = FileKinds::Any;
  std::shared_ptr<const SpeedLimits> Limits;
  std::string LimitsSha256;

  std::array<Origin, kReadingFieldCount> Origins;

  const Origin& OriginOf(ReadingField field) const { return Origins[static_cast<std::size_t>(field)]; }
  Origin& OriginOf(ReadingField field) { return Origins[static_cast<std::size_t>(field)]; }

  // Sets a value and where it came from.
  void SetStartKm(std::string text, Origin origin);
  void SetCountUp(bool countUp, Origin origin);
  void SetCalibrationPoints(std::vector<CalibrationPoint> points, Origin origin);
  void SetCalibrationFile(std::string path, Origin origin);
  // A threshold in km/h or steps (StopSpeed, AuxFall, Margin); SetSeconds
  // for those in seconds (StopMin, OverspeedMin, GapMin). Another field is
  // left as it is.
  void SetThreshold(ReadingField field, double value, Origin origin);
  void SetSeconds(ReadingField field, int64_t seconds, Origin origin);
  void SetLimitsFile(std::string path, FileKinds kinds, Origin origin);

  // Whether the calibration governs the kilometres (the start kilometre
  // then no longer sets them).
  bool HasCalibration() const { return !CalibrationPoints.empty() || !CalibrationFile.empty(); }

  // Throws ReadingError for the first value that cannot be used: a start
  // kilometre the grid cannot read, a negative stop speed, stop, overspeed
  // or gap, a fall that is not above 0.
  void Check() const;

  // Reads the calibration file and the limits file that are named and not
  // read yet. Throws Error as ReadCalibrationFile and
  // ReadLimitsFileAndDigest do, its line that of the file read.
  void ReadFiles();

  // Resolves the calibration against `run` (named `runName` in a message
  // about a place outside it): sets TrueKm, none without a calibration. The
  // file's places are preferred to the points. Throws Error as
  // CalibrationOf does, its line that of the calibration file.
  void ResolveCalibration(const Run& run, std::string_view runName = {});
  // A copy resolved against `run`.
  Reading ResolvedFor(const Run& run, std::string_view runName = {}) const;
  // The same for a run among many: a failure throws Error without a line,
  // its message naming the calibration file and its line.
  Reading ResolvedAmongMany(const Run& run) const;
  // Resolves calibration points that need no run (those of a review or the
  // window) when no file is named, so that their faults are found before
  // any run is read; ResolveCalibration then keeps them. Throws Error as
  // Calibration does.
  void ResolvePoints();

  // How the grid labels a distance; the calibration once resolved. Throws
  // ReadingError for a start kilometre the grid cannot read.
  KmCounting Km() const;
  // What FindEvents takes; the limits, when read, stay owned by this Reading.
  EventSettings Events() const;
};

// The name of a threshold field as the review file writes it
// ("stop_min_s"), as the command line does ("--stop-min") and as the
// module's keyword does ("stop_min").
std::string_view ReviewKeyOf(ReadingField field);
std::string_view OptionNameOf(ReadingField field);
std::string_view KeywordOf(ReadingField field);
// The default of a field as the usage texts say it ("10", "0.5"); empty
// for the fields without a number.
std::string DefaultTextOf(ReadingField field);

// Takes every setting of `review` into `reading`, each with its origin the
// review's key and line: the start kilometre and direction, the
// thresholds, the calibration's points and the limits file (as
// LoadReviewFile puts it; read only when it is a regular file).
void TakeReview(Reading& reading, const Review& review);

}  // namespace lenta
