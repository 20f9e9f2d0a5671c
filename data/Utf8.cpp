/*
 * Finds where UTF-8 characters end in text that may hold any bytes, so that a quotation is never
 * cut inside a valid character.
 */
#include "data/Utf8.h"

namespace lenta {

std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  constexpr unsigned char kFirstContinuation = 0x80;
  constexpr unsigned char kLastContinuation = 0xBF;
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = kFirstContinuation;  // the range of the second byte
  unsigned char high = kLastContinuation;
  // 0xC0 and 0xC1 are left out, as they could only start overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 9F BF would be U+07FF, which fits in two bytes.
    if (lead == 0xE0) low = 0xA0;   // overlong below
    if (lead == 0xED) high = 0x9F;  // surrogates above
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF above
  } else {
    return 0;
  }
  // The size is tested first, since byte(1) may lie beyond a cut text.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < kFirstContinuation || byte(i) > kLastContinuation) return 0;
  }
  return length;
}

std::string QuotedText(std::string_view text) {
  std::size_t at = 0;
  for (std::size_t characters = 0; at < text.size(); ++characters) {
    // Tested only while text remains, so exactly kQuotedCharacters characters come back whole.
    if (characters == kQuotedCharacters) return std::string(text.substr(0, at)) + "…";
    const std::size_t length = Utf8SequenceLength(text.substr(at));
    at += length == 0 ? 1 : length;
  }
  return std::string(text);
}

}  // namespace lenta
