#pragma once
// Numbers as text for the files lenta writes: the same characters as
// std::to_chars, in less time. Each writer stores whole 8-byte words, so
// it needs kNumberTextRoom bytes at `p` although its text may be shorter;
// what follows the text is left undefined.
#include <cstddef>
#include <cstdint>

namespace lenta {

inline constexpr size_t kNumberTextRoom = 24;
// The longest text PutShortestSingle writes ("-1.1754944e-38").
inline constexpr size_t kShortestSingleSize = 14;

// Writes `value` at `p` exactly as std::to_chars(p, last, value) does: the
// shortest text that reads back to the same single, in fixed or scientific
// notation, whichever is shorter, fixed on a tie. Returns the end of the
// text.
char* PutShortestSingle(char* p, float value);

// Writes `value` in decimal at `p`, as std::to_chars does; returns the end.
char* PutUnsigned(char* p, uint32_t value);

}  // namespace lenta
