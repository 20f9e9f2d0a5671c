#pragma once
#include <string_view>

#include "data/RunState.h"

namespace lenta {

// Fills state.KmPosts and state.GridShift from the start kilometre text
// (Edit2), the counting direction (RadioButton1 selected = counting up) and
// state.Scale. On an error nothing of the state is written.
void KmInit(RunState& state, std::string_view startText, bool countUp);

}  // namespace lenta
