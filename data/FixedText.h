#pragma once
// Numbers with a fixed count of decimals, written the same way under every
// locale: a point before the decimals and no grouping, correctly rounded
// (half way to even) from the value's exact binary value.
#include <string>

namespace lenta {

// 3.25 with one decimal gives "3.2"; a value that rounds to zero keeps its
// sign ("-0.0"), as printf writes it.
std::string FixedText(double value, int decimals);

// The same, but a value that rounds to zero has no sign: "0.0", never "-0.0".
std::string UnsignedZeroFixedText(double value, int decimals);

}  // namespace lenta
