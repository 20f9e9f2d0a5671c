#include "data/Error.h"

#include <cerrno>

namespace lenta {

Error Error::NotAnInteger(std::string_view text) {
  constexpr std::string_view kCut = "...";
  std::string message = "'";
  if (text.size() > kQuotedTextBytes) {
    message.append(text.substr(0, kQuotedTextBytes));
    message.append(kCut);
  } else {
    message.append(text);
  }
  message.append("' is not a valid integer value");
  return {ErrorKind::Convert, message};
}

Error Error::FromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return {ErrorKind::InOut, "File not found", 2};
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return {ErrorKind::InOut, "Invalid filename", 3};
    case EMFILE:
    case ENFILE:
      return {ErrorKind::InOut, "Too many open files", 4};
    case EACCES:
    case EPERM:
    case EISDIR:
      return {ErrorKind::InOut, "File access denied", 5};
    default:
      return {ErrorKind::InOut, "I/O error " + std::to_string(err), err};
  }
}

std::string DisplayMessage(std::string_view message) {
  std::string shown(message);
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > static_cast<unsigned char>('.')) {
    shown += '.';
  }
  return shown;
}

namespace {

constexpr unsigned char kLastC0 = 0x1F;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstC1 = 0x80;
constexpr unsigned char kLastC1 = 0x9F;
constexpr unsigned char kLastContinuation = 0xBF;

unsigned char Byte(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// The length of the UTF-8 character from U+00A0 up that `text` starts
// with, 0 when it starts with none (an invalid or overlong sequence, a
// surrogate, an 8-bit control, or a byte that is no lead byte).
std::size_t CharacterLength(std::string_view text) {
  const unsigned char lead = Byte(text, 0);
  std::size_t length = 0;
  unsigned char low = kFirstC1;  // the range of the second byte
  unsigned char high = kLastContinuation;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = kLastC1 + 1;  // U+0080 to U+009F are the 8-bit controls
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below
    if (lead == 0xED) high = 0x9F;  // surrogates above
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF above
  } else {
    return 0;
  }
  if (text.size() < length || Byte(text, 1) < low || Byte(text, 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (Byte(text, i) < kFirstC1 || Byte(text, i) > kLastContinuation) return 0;
  }
  return length;
}

}  // namespace

std::string VisibleText(std::string_view text) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  constexpr int kNibble = 4;
  constexpr unsigned kLowNibble = 0xF;
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = Byte(text, i);
    if (const std::size_t length = CharacterLength(text.substr(i))) {
      shown.append(text.substr(i, length));
      i += length;
    } else if (b <= kLastC0 || b == kDelete || (b >= kFirstC1 && b <= kLastC1)) {
      shown += "\\x";
      shown += kHexDigits[b >> kNibble];
      shown += kHexDigits[b & kLowNibble];
      ++i;
    } else {
      shown += static_cast<char>(b);
      ++i;
    }
  }
  return shown;
}

}  // namespace lenta
