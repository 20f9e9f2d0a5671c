#include "data/Error.h"

#include <gtest/gtest.h>

#include <string>

namespace lenta {
namespace {

// A field of up to 64 bytes is quoted whole, as it stands; a longer one by
// its first 64 bytes and "...", so that no message grows with its input.
TEST(NotAnInteger, QuotesAShortFieldWholeAndALongOneByItsStart) {
  const std::string at64(64, '7');
  const std::string start = "12345678" + std::string(56, 'z');
  const std::pair<std::string, std::string> cases[] = {
      {"abc", "'abc' is not a valid integer value"},
      {"", "'' is not a valid integer value"},
      {std::string("1\0\x1B", 3), std::string("'1\0\x1B", 4) + "' is not a valid integer value"},
      {at64, "'" + at64 + "' is not a valid integer value"},
      {at64 + "8", "'" + at64 + "...' is not a valid integer value"},
      {start + std::string(1 << 20, '9'), "'" + start + "...' is not a valid integer value"},
  };
  for (const auto& [field, message] : cases) {
    const Error e = Error::NotAnInteger(field);
    EXPECT_EQ(e.Kind(), ErrorKind::Convert);
    EXPECT_EQ(e.Message(), message) << field.size() << " bytes";
  }
}

TEST(VisibleText, EscapesControlBytesOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"'abc' is not a valid integer value.", "'abc' is not a valid integer value."},
      {std::string("\0\x01\t\n\r\x1B\x1F", 7), "\\x00\\x01\\x09\\x0A\\x0D\\x1B\\x1F"},
      {" ~\x7F", " ~\\x7F"},
      // 8-bit controls lose their control byte, alone or in their UTF-8
      // form (U+009B here); the letters of an 8-bit code page and UTF-8
      // characters stay as they are, even where a byte of the character
      // lies in the range of the 8-bit controls.
      {"\x80\x9B\x9F\xA0", "\\x80\\x9B\\x9F\xA0"},
      {"\xC2\x9B" "31m", "\xC2\\x9B" "31m"},
      {"\xC1\xD7 \xC0\xE0\xFF\xA8\xB8 \x85", "\xC1\xD7 \xC0\xE0\xFF\xA8\xB8 \\x85"},
      {"\xD0\x9F\xD1\x80\xC2\xA0\xE2\x80\xA6\xF0\x9F\x9A\x82", "\xD0\x9F\xD1\x80\xC2\xA0\xE2\x80\xA6\xF0\x9F\x9A\x82"},
      // Broken UTF-8 does not hide a control: overlong, surrogate, cut short.
      {"\xE0\x80\x9B", "\xE0\\x80\\x9B"},
      {"\xED\xA0\x80", "\xED\xA0\\x80"},
      {"\xE2\x80", "\xE2\\x80"},
      {"a\\x1B", "a\\x1B"},
      {"", ""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(VisibleText(text), shown) << text;
}

}  // namespace
}  // namespace lenta
