#pragma once
#include <cstdint>
#include <string_view>

#include "scale/KmTable.h"

namespace lenta {

// Fills table.KmPosts and table.GridShift from the start kilometre text
// (Edit2), the counting direction (RadioButton1 selected = counting up) and
// Scale, the scale of the last redraw. On an error nothing of the table is
// written.
void KmInit(KmTable& table, int32_t Scale, std::string_view startText, bool countUp);

}  // namespace lenta
