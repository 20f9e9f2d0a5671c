#pragma once
// A review as a JSON file: UTF-8, a version field, the keys always in the
// same order and every number written with the shortest digits that read
// back to the same value, so that loading a review and saving it again gives
// the same bytes. The reader takes only this schema and names the line of
// anything else.
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Review.h"
#include "data/TSample.h"

namespace lenta {

inline constexpr int32_t kReviewVersion = 1;
// Where a recording's review lies unless the user chooses another place.
inline constexpr std::string_view kReviewSuffix = ".lenta.json";
// The largest review file read.
inline constexpr size_t kMaxReviewBytes = size_t{256} << 20;
// The longest texts a review holds: a name (of the recording, of the limits
// file, a start kilometre) and an analyst's text (a comment, a remark).
inline constexpr size_t kMaxReviewNameBytes = size_t{4} << 10;
inline constexpr size_t kMaxReviewCommentBytes = size_t{64} << 10;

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

// Throws Error (MessageId::RemarkOutsideRun, the line of the remark set)
// for a remark whose place lies outside the distances the run covers,
// from `firstMetres` to `lastMetres`, or those of `samples`.
void CheckRemarksWithin(const Review& review, Extended firstMetres, Extended lastMetres);
void CheckRemarksWithinRun(const Review& review, const std::vector<TSample>& samples);

}  // namespace lenta
