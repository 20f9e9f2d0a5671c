#pragma once
// The reading of a run as the command line gives it: --start-km, --down,
// --calibration, --limits and the thresholds, over what a review says.
#include "analysis/Reading.h"
#include "analysis/Review.h"
#include "chart/RenderSettings.h"
#include "cli/Options.h"

namespace lenta::cli {

// Sets in `reading` each value `given` gives, its origin the option; leaves
// the others. --start-km and --down together: either of them sets both, so
// that a review's start kilometre never counts in the direction of the
// command line. Throws UsageError for a value that is no number.
void TakeOptions(Reading& reading, const Options& given);

// Throws UsageError for a value of the command line that cannot be used;
// a value from anywhere else throws its ReadingError (an Error, whose line
// is that of the review).
void CheckReading(const Reading& reading);

// The reading of the command line alone, checked.
Reading ReadingOfOptions(const Options& given);

// The review's settings where the command line gives none, checked, its
// calibration points resolved. Throws as CheckReading and
// Reading::ResolvePoints do.
Reading ReadingOfReview(const Review& review, const Options& given);

// Reads the limits file, or the calibration file, the reading names and
// has not read; a failure is reported as FILE:LINE: MESSAGE and gives false.
bool ReadLimitsOrReport(Reading& reading);
bool ReadCalibrationOrReport(Reading& reading);

// Resolves the reading's calibration against `run` (named `recording` by a
// message about a place outside it); false with the failure reported as
// the calibration file's FILE:LINE: MESSAGE.
bool ResolveCalibrationOrReport(Reading& reading, const Run& run, std::string_view recording = {});

// The chart's settings of how the run is read: the start kilometre, the
// direction and the calibration once resolved.
void ApplyReading(const Reading& reading, RenderSettings& settings);

}  // namespace lenta::cli
