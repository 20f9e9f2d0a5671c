#pragma once
#include <functional>
#include <string_view>

#include "data/Loader.h"
#include "grid/Calibration.h"

namespace lenta {

// How WriteCsv turns numbers into text. Both give the same bytes; the
// writer with std::to_chars for every number, as the export was before it
// had writers of its own, is the slower reference that tests and
// benchmarks compare with.
enum class CsvNumbers { Fast, StdToChars };

// The CSV table of a decoded run: a header, then one row per stored sample
// in order. Times are Minutes div 60, Minutes mod 60 and Seconds, two
// digits at least; every single is written as the shortest decimal that
// reads back to the same single, as std::to_chars writes it. The text goes
// to `sink` in large chunks.
void WriteCsv(const Run& run, const std::function<void(std::string_view)>& sink,
              CsvNumbers numbers = CsvNumbers::Fast);
// The same bytes, the rows written in blocks on up to `threads` threads.
// The sink is called one call at a time, in order, but not always on the
// calling thread. With a calibration each row ends in a column km, the
// sample's true kilometre with three decimals.
void WriteCsv(const Run& run, const std::function<void(std::string_view)>& sink, int threads,
              const Calibration* trueKm = nullptr);

}  // namespace lenta
