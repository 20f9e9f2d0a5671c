#pragma once
// A strict reader of JSON text for files of a known schema: the caller asks
// for each token it expects and the reader refuses anything else, naming
// the line. Texts must be UTF-8, their escapes whole (a surrogate only in a
// pair) and no longer than the caller allows; numbers are JSON's, read in
// full into the type asked for. A UTF-8 byte order mark before the text, as
// editors on some desktops save it, is taken.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/Error.h"

namespace lenta {

// What the reader finds wrong, as the subject of its errors says it: one of
// these texts, each "{}" in it standing for a part that varies.
namespace json_faults {
inline constexpr std::string_view kCharacterExpected = "'{}' expected";
inline constexpr std::string_view kKeyExpected = "\"{}\" expected";
inline constexpr std::string_view kTrueOrFalse = "true or false expected";
inline constexpr std::string_view kTextTooLong = "a text longer than {} bytes";
inline constexpr std::string_view kTextDoesNotEnd = "the text does not end";
inline constexpr std::string_view kControlCharacter = "a control character inside a text";
inline constexpr std::string_view kNotUtf8 = "a byte that is not UTF-8";
inline constexpr std::string_view kWholeNumber = "a whole number expected";
inline constexpr std::string_view kNumber = "a number expected";
inline constexpr std::string_view kHexDigits = "four hexadecimal digits expected";
inline constexpr std::string_view kUnknownEscape = "an unknown escape";
inline constexpr std::string_view kLoneSurrogate = "a lone surrogate";
}  // namespace json_faults

class JsonReader {
 public:
  // Its errors are of kind Convert, with `id` and the fault as subject. A
  // key is read as a text of at most `maxKeyBytes`.
  JsonReader(std::string_view text, MessageId id, std::size_t maxKeyBytes);

  // Throws the error of `what` at the reader's place, or at `at`.
  [[noreturn]] void Fail(const std::string& what) const { FailAt(pos_, what); }
  [[noreturn]] void FailAt(std::size_t at, const std::string& what) const;

  void Expect(char c);
  // Whether `c` comes next, taking nothing.
  bool Peek(char c);
  // Takes a comma when one comes next.
  bool Comma();
  // The next member of an object is `key`; `first` says no comma comes before.
  void Key(std::string_view key, bool first = false);
  // Reads `[ item, ... ]`, calling `item` for each.
  template <class Item>
  void Array(Item item) {
    Expect('[');
    if (Peek(']')) {
      ++pos_;
      return;
    }
    do {
      item();
    } while (Comma());
    Expect(']');
  }
  // Takes a null when one comes next.
  bool Null();
  bool Bool();
  // A text of at most `maxBytes` bytes once read; a longer one is refused
  // at its start before more of it is taken.
  std::string String(std::size_t maxBytes);
  // A number in full as int32_t, int64_t (whole numbers only), double or
  // long double (finite); refused at its start otherwise.
  template <class Number>
  Number NumberOf();
  // Nothing but blanks follows, else `fault`.
  void End(std::string_view fault);

  // Where the next token starts, and the line of a place.
  std::size_t Position();
  int64_t LineAt(std::size_t at) const;

 private:
  void SkipBlanks();
  uint32_t Hex4();
  void Escape(std::string& out);

  std::string_view text_;
  MessageId id_;
  std::size_t maxKeyBytes_;
  std::size_t pos_ = 0;
};

}  // namespace lenta
