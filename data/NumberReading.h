#pragma once
// The three number readings of the recording and of the edit boxes. All skip
// leading blanks (the space character only) and accept one "+" or "-".
#include <cstdint>
#include <string_view>

#include "data/Arith.h"

namespace lenta {

// Blanks, optional sign, then decimal digits or a hexadecimal prefix ("$",
// "x", "X", "0x", "0X") and hex digits, and nothing after. Decimal must fit
// the signed 32-bit range; hex is a 32-bit pattern of at most eight
// significant digits read as signed. Anything else throws
// Error::NotAnInteger with the text as it stands.
int32_t StrictInt(std::string_view text);

// Never fails. A text that StrictInt accepts gives that value; otherwise the
// value of the longest leading part that is itself a valid number of this
// reading, with its sign, or 0 when there is none. Digits that would leave
// the signed 32-bit range end the leading part before them.
int32_t LenientInt(std::string_view text);

// Blanks, optional sign, digits, optional "." and digits, optional "E"/"e"
// with optional sign and at least one digit. The digits are gathered into
// one whole number in extended precision and then scaled by the power of
// ten. A text that does not read in full gives the value of its longest
// leading valid part (0 when there is none). Never fails by itself; the
// caller's ToSingle reports values beyond the single range.
Extended LenientReal(std::string_view text);

// The decimal separators a reading of a field takes: the command line and
// the files take the point alone; the window's own fields (go-to, the
// print's millimetres) a point or a comma, whatever the desktop's language.
enum class DecimalSeparator { Point, PointOrComma };

// A real number written in full, as the command line and the limits table
// take it: optional sign, digits with an optional "." (either side may be
// empty, not both) and an optional exponent, and nothing else.
bool IsRealNumber(std::string_view text);

}  // namespace lenta
