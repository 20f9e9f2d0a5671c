/*
 * Builds the error texts that depend on a quoted field or an errno, and prepares texts for
 * display. Messages keep quoted bytes raw; escaping is a separate step, done by VisibleText over
 * the whole text. Nothing here keeps state between calls.
 */
#include "data/Error.h"

#include <cerrno>

#include "data/Utf8.h"

namespace lenta {

Error Error::NotAnInteger(std::string_view text) {
  constexpr std::string_view kCut = "...";
  std::string message = "'";
  // The limit counts bytes: 64 are quoted whole, while 65 become the first 64 and the dots.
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
  // Compared unsigned, so that a last byte from 0x80 up, as in a UTF-8 letter, also sorts after
  // the full stop; as a signed char it would be negative.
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

unsigned char Byte(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// The length of the UTF-8 character from U+00A0 up that `text` starts
// with, 0 when it starts with none; U+0080 to U+009F are the 8-bit
// controls, which are shown escaped like the others.
std::size_t CharacterLength(std::string_view text) {
  const std::size_t length = Utf8SequenceLength(text);
  // U+0085 is 0xC2 0x85: with 0 returned, the caller copies 0xC2 as it stands and then escapes
  // 0x85 by itself.
  if (length == 2 && Byte(text, 0) == 0xC2 && Byte(text, 1) <= kLastC1) return 0;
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
    // A character is copied whole, so its later bytes never meet the control test: in 0xC3 0x89
    // the 0x89 would otherwise be escaped.
    if (const std::size_t length = CharacterLength(text.substr(i))) {
      shown.append(text.substr(i, length));
      i += length;
    } else if (b <= kLastC0 || b == kDelete || (b >= kFirstC1 && b <= kLastC1)) {
      shown += "\\x";
      // 0x1B splits into 1 and 11, giving "1B".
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
