#pragma once
// A review as a JSON file: UTF-8, a version field, the keys always in the
// same order and every number written with the shortest digits that read
// back to the same value, so that loading a review and saving it again gives
// the same bytes. The reader takes only this schema and names the line of
// anything else.
#include <string>
#include <string_view>

#include "analysis/Review.h"

namespace lenta {

inline constexpr int32_t kReviewVersion = 1;
// Where a recording's review lies unless the user chooses another place.
inline constexpr std::string_view kReviewSuffix = ".lenta.json";
// The largest review file read.
inline constexpr size_t kMaxReviewBytes = size_t{256} << 20;

std::string ReviewPathOf(std::string_view recordingPath);

std::string ReviewToJson(const Review& review);
// Throws Error (MessageId::ReviewMalformed, its line set) for a text that is
// not a review of this version.
Review ReviewFromJson(std::string_view json);

// Writes the review to `path` by the output rules of OutputFile, never over
// `recording`; throws Error.
void SaveReviewFile(const Review& review, const std::string& path, const std::string& recording = {});
// Reads a review; throws Error.
Review LoadReviewFile(const std::string& path);

// Throws Error (MessageId::ReviewOfAnotherRecording) when the review is not
// of the recording whose digest is `sha256Hex`, naming both recordings.
void CheckReviewIsOf(const Review& review, std::string_view recordingName, std::string_view sha256Hex);

}  // namespace lenta
