#pragma once
// Reading UTF-8 in texts that may hold any bytes (file names, recording
// fields), for showing them.
#include <cstddef>
#include <string_view>

namespace lenta {

// The length of the valid multi-byte UTF-8 character that `text` starts
// with, 0 when it starts with none: an ASCII byte, a byte that is no lead
// byte, an overlong or cut sequence, a surrogate or a code beyond U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace lenta
