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
#include "data/InputFile.h"
#include "data/TSample.h"
#include "export/JsonReader.h"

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

// What the reader finds wrong in a review, as the subject of its
// MessageId::ReviewMalformed says it: one of these texts, each "{}" in it
// standing for a part that varies; the JSON reader's own among them.
namespace review_faults {
inline constexpr std::string_view kCharacterExpected = json_faults::kCharacterExpected;
inline constexpr std::string_view kKeyExpected = json_faults::kKeyExpected;
inline constexpr std::string_view kTrueOrFalse = json_faults::kTrueOrFalse;
inline constexpr std::string_view kTextTooLong = json_faults::kTextTooLong;
inline constexpr std::string_view kTextDoesNotEnd = json_faults::kTextDoesNotEnd;
inline constexpr std::string_view kControlCharacter = json_faults::kControlCharacter;
inline constexpr std::string_view kNotUtf8 = json_faults::kNotUtf8;
inline constexpr std::string_view kWholeNumber = json_faults::kWholeNumber;
inline constexpr std::string_view kNumber = json_faults::kNumber;
inline constexpr std::string_view kTrailing = "nothing may follow the review";
inline constexpr std::string_view kHexDigits = json_faults::kHexDigits;
inline constexpr std::string_view kUnknownEscape = json_faults::kUnknownEscape;
inline constexpr std::string_view kLoneSurrogate = json_faults::kLoneSurrogate;
inline constexpr std::string_view kUnknownVersion = "version {} is not known (this program reads version {})";
inline constexpr std::string_view kSha256 = "the SHA-256 needs 64 lowercase hexadecimal digits";
inline constexpr std::string_view kLimitsName = "the limits file needs a name, or null";
inline constexpr std::string_view kRemarksOrder = "the remarks are not in the order of their places";
inline constexpr std::string_view kUnknownKind = "an unknown kind of event";
inline constexpr std::string_view kVerdict = "the verdict is \"confirmed\", \"dismissed\" or null";
inline constexpr std::string_view kSamplesOrder = "an event's samples are out of order";
inline constexpr std::string_view kEventsOrder = "the events are not in their order, or one is given twice";
inline constexpr std::string_view kAll[] = {
    kCharacterExpected, kKeyExpected, kTrueOrFalse, kTextTooLong, kTextDoesNotEnd, kControlCharacter, kNotUtf8,
    kWholeNumber, kNumber, kTrailing, kHexDigits, kUnknownEscape, kLoneSurrogate, kUnknownVersion, kSha256,
    kLimitsName, kRemarksOrder, kUnknownKind, kVerdict, kSamplesOrder, kEventsOrder};
}  // namespace review_faults

std::string ReviewPathOf(std::string_view recordingPath);

std::string ReviewToJson(const Review& review);
// Throws Error (MessageId::ReviewMalformed, its line set) for a text that is
// not a review of this version.
Review ReviewFromJson(std::string_view json);

// The files a review names lie relative to the review's own folder, so that
// a review read from anywhere, or copied with its folder, names the same
// files. The path a relative name of the review at `reviewPath` stands for;
// an absolute one as it is.
std::string PathNamedByReview(std::string_view reviewPath, std::string_view named);
// How the review at `reviewPath` names `file`: relative to the review's
// folder when the file lies in or below it, else by its absolute path.
std::string NameInReview(std::string_view reviewPath, std::string_view file);

// Writes the review to `path` by the output rules of OutputFile, never over
// `recording`, its limits file named by NameInReview; throws Error.
void SaveReviewFile(const Review& review, const std::string& path, const std::string& recording = {});
// Reads a review, its limits file as the path PathNamedByReview gives;
// throws Error. With RegularOnly, a review that is not a regular file is
// refused without waiting on it.
Review LoadReviewFile(const std::string& path, FileKinds kinds = FileKinds::Any);

// Throws Error (MessageId::ReviewOfAnotherRecording) when the review is not
// of the recording whose digest is `sha256Hex`, naming both recordings.
void CheckReviewIsOf(const Review& review, std::string_view recordingName, std::string_view sha256Hex);

// Throws Error (MessageId::RemarkOutsideRun, the line of the remark set)
// for a remark whose place lies outside the distances the run covers,
// from `firstMetres` to `lastMetres`, or those of `samples`.
void CheckRemarksWithin(const Review& review, Extended firstMetres, Extended lastMetres);
void CheckRemarksWithinRun(const Review& review, const std::vector<TSample>& samples);

}  // namespace lenta
