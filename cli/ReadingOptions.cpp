/*
 * Puts the values of the command line into a Reading and loads the files it names. Each value is
 * stored with its origin, which later tells a bad option from a bad value of a review. The
 * functions share the one Reading and fill it in place, so order counts: a review goes in before
 * the options that override it, and a calibration file is read before it is resolved against a
 * run. ApplyReading comes after that, as it copies the resolved calibration.
 */
#include "cli/ReadingOptions.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "cli/CalibrationOption.h"
#include "cli/ErrorReport.h"
#include "cli/Thresholds.h"

namespace lenta::cli {
namespace {

// CheckReading looks for this kind of origin to decide whether an error is one of usage.
Origin OptionOrigin(ReadingField field) { return {Origin::Kind::Option, std::string(OptionNameOf(field)), 0}; }

}  // namespace

void TakeOptions(Reading& reading, const Options& given) {
  // With --start-km alone the count goes up even if the review counts down; with --down alone the
  // default start replaces the review's.
  if (given.Has("--start-km") || given.Has("--down")) {
    reading.SetStartKm(StartKmOption(given), OptionOrigin(ReadingField::StartKm));
    reading.SetCountUp(!given.Has("--down"), OptionOrigin(ReadingField::CountUp));
  }
  for (const ReadingField field : {ReadingField::StopSpeed, ReadingField::AuxFall, ReadingField::Margin}) {
    const std::string_view name = OptionNameOf(field);
    if (given.Has(name)) reading.SetThreshold(field, RealOption(given, name, 0), OptionOrigin(field));
  }
  for (const ReadingField field : {ReadingField::StopMin, ReadingField::OverspeedMin, ReadingField::GapMin}) {
    const std::string_view name = OptionNameOf(field);
    // The fallback 0 is not used, since the option is known to be given.
    if (given.Has(name)) reading.SetSeconds(field, IntOption(given, name, 0), OptionOrigin(field));
  }
  if (const std::string* limits = given.Value("--limits")) {
    reading.SetLimitsFile(*limits, FileKinds::Any, OptionOrigin(ReadingField::Limits));
  }
  if (given.Has(kCalibrationSpec.Name)) {
    reading.SetCalibrationFile(CalibrationPathOption(given), OptionOrigin(ReadingField::Calibration));
  }
}

void CheckReading(const Reading& reading) {
  try {
    reading.Check();
  } catch (const ReadingError& e) {
    if (e.From().From == Origin::Kind::Option) throw UsageError(e.Message());
    // Rethrows the same ReadingError, so its type and origin reach the caller.
    throw;
  }
}

Reading ReadingOfOptions(const Options& given) {
  Reading reading;
  TakeOptions(reading, given);
  CheckReading(reading);
  return reading;
}

Reading ReadingOfReview(const Review& review, const Options& given) {
  Reading reading;
  // The review must come first: a value set later by an option replaces it.
  TakeReview(reading, review);
  TakeOptions(reading, given);
  CheckReading(reading);
  reading.ResolvePoints();
  return reading;
}

bool ReadLimitsOrReport(Reading& reading) {
  // Having no file named, or limits already read, counts as success, so a second call does not
  // read the file again.
  if (reading.LimitsFile.empty() || reading.Limits) return true;
  try {
    LimitsRead read = ReadLimitsFileAndDigest(reading.LimitsFile, reading.LimitsKinds);
    // The limits and the digest come from the same read and are stored only once it has succeeded.
    reading.Limits = std::make_shared<const SpeedLimits>(std::move(read.Limits));
    reading.LimitsSha256 = std::move(read.Sha256Hex);
    return true;
  } catch (const Error& e) {
    ReportError(reading.LimitsFile, e);
  } catch (const std::bad_alloc&) {
    ReportError(reading.LimitsFile, "Out of memory");
  }
  return false;
}

bool ReadCalibrationOrReport(Reading& reading) {
  if (reading.CalibrationFile.empty() || reading.CalibrationPlaces) return true;
  try {
    // Stores the places as read; ResolveCalibrationOrReport later relates them to the run.
    reading.CalibrationPlaces = std::make_shared<const CalibrationTable>(ReadCalibrationFile(reading.CalibrationFile));
    return true;
  } catch (const Error& e) {
    ReportError(reading.CalibrationFile, e);
  } catch (const std::bad_alloc&) {
    ReportError(reading.CalibrationFile, "Out of memory");
  }
  return false;
}

bool ResolveCalibrationOrReport(Reading& reading, const Run& run, std::string_view recording) {
  try {
    reading.ResolveCalibration(run, recording);
  } catch (const Error& e) {
    ReportError(reading.CalibrationFile, e);
    return false;
  }
  return true;
}

// The direction is inverted here, as a reading counts up where the chart's settings count down.
void ApplyReading(const Reading& reading, RenderSettings& settings) {
  settings.StartKm = reading.StartKm;
  settings.CountDown = !reading.CountUp;
  settings.TrueKm = reading.TrueKm;
}

}  // namespace lenta::cli
