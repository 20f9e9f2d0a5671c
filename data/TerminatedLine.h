#pragma once
// Every line that LineReader::Next returns is directly followed in memory by
// a readable byte that no field uses: the line feed that ended it, the
// carriage return before that line feed, or the NUL that ends the reader's
// own copy of a line. The loader's line parser stops at that byte instead of
// testing for the line's end at every character.
#include <string_view>

#include "data/ParseLine.h"

namespace lenta {

// For a line followed by a readable line feed, carriage return or NUL byte:
// true, with the values that ParseLine gives, when the line has the form
// recorders write; false, with `parsed` unchanged, for any other line,
// which ParseLine then reads (and reports if it fails).
bool ParseTerminatedLineQuickly(std::string_view line, ParsedLine& parsed);

}  // namespace lenta
