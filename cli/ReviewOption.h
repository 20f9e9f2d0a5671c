#pragma once
// --review FILE: the review a command reads beside its recording (its
// settings are taken by ReadingOfReview).
#include <string>
#include <string_view>

#include "analysis/Review.h"

namespace lenta::cli {

// The file name of a recording, as a review names it.
std::string_view RecordingNameOf(std::string_view path);

}  // namespace lenta::cli
