#pragma once
// Reading UTF-8 in texts that may hold any bytes (file names, recording
// fields), for showing them.
#include <cstddef>
#include <string>
#include <string_view>

namespace lenta {

// The length of the valid multi-byte UTF-8 character that `text` starts
// with, 0 when it starts with none: an ASCII byte, a byte that is no lead
// byte, an overlong or cut sequence, a surrogate or a code beyond U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text);

// What editors on some desktops and spreadsheets put before a UTF-8 text.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The most characters of a text that a message quotes.
inline constexpr std::size_t kQuotedCharacters = 200;

// The text as a message quotes it: whole up to kQuotedCharacters characters
// (a byte that is no UTF-8 character counting as one), else its first ones
// and "…", so that a huge field or name never makes a huge message.
std::string QuotedText(std::string_view text);

}  // namespace lenta
