#pragma once
#include <cstdint>
#include <string_view>

#include "scale/KmTable.h"

namespace lenta {

// The kilometre at the start of a run when nothing says otherwise, as the
// start kilometre edit holds it.
inline constexpr std::string_view kDefaultStartKm = "0";
inline constexpr int32_t kStartScale = 25;  // metres per pixel at start

// Fills table.KmPosts and table.GridShift from the start kilometre text
// (Edit2), the counting direction (RadioButton1 selected = counting up) and
// Scale, the scale of the last redraw. On an error nothing of the table is
// written.
void KmInit(KmTable& table, int32_t Scale, std::string_view startText, bool countUp);

}  // namespace lenta
