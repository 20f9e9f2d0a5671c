#pragma once
#include <functional>
#include <string_view>

#include "data/Loader.h"

namespace lenta {

// The CSV table of a decoded run: a header, then one row per stored sample
// in order. Times are Minutes div 60, Minutes mod 60 and Seconds, two
// digits at least; every single is written as the shortest decimal that
// reads back to the same single. The text goes to `sink` in large chunks.
void WriteCsv(const LoadedRun& run, const std::function<void(std::string_view)>& sink);

}  // namespace lenta
