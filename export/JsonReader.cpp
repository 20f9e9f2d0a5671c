/*
 * Walks a JSON text from front to back with one shared position, pos_, which the caller's requests
 * move on token by token. Blanks are skipped before a token is looked at, so even a look ahead
 * that takes nothing may move pos_ over them. Key builds on String, which hands each backslash to
 * Escape, and that uses Hex4 and AppendUtf8 for code points. A mismatch ends in FailAt, which
 * throws, so nothing after a Fail runs. text_ is only a view: its bytes must outlive the reader.
 */
#include "export/JsonReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>

#include "data/Utf8.h"

namespace lenta {
namespace {

// Escape is the caller and passes no surrogate and nothing above 0x10FFFF, so four bytes are
// enough. For example 0x20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

template <class... Parts>
std::string Fault(std::string_view format, const Parts&... parts) {
  // The format arrives as an argument, not a compile-time constant, so {fmt} checks it against the
  // parts only at run time.
  return fmt::format(fmt::runtime(format), parts...);
}

}  // namespace

JsonReader::JsonReader(std::string_view text, MessageId id, size_t maxKeyBytes)
    : text_(text), id_(id), maxKeyBytes_(maxKeyBytes) {
  if (text_.starts_with(kByteOrderMark)) pos_ = kByteOrderMark.size();
}

void JsonReader::FailAt(size_t at, const std::string& what) const {
  Error error(ErrorKind::Convert, what);
  // The line is counted from the start of the text, a cost paid only on failure.
  error.SetLine(LineAt(at));
  error.SetId(id_, what);
  throw error;
}

void JsonReader::Expect(char c) {
  SkipBlanks();
  if (pos_ >= text_.size() || text_[pos_] != c) Fail(Fault(json_faults::kCharacterExpected, c));
  ++pos_;
}

bool JsonReader::Peek(char c) {
  SkipBlanks();
  return pos_ < text_.size() && text_[pos_] == c;
}

bool JsonReader::Comma() {
  if (!Peek(',')) return false;
  ++pos_;
  return true;
}

void JsonReader::Key(std::string_view key, bool first) {
  if (!first) Expect(',');
  SkipBlanks();
  const size_t at = pos_;
  // The decoded text is compared, so a key spelled with escapes matches too. String has moved pos_
  // past the key by then, hence the saved place.
  if (String(maxKeyBytes_) != key) FailAt(at, Fault(json_faults::kKeyExpected, key));
  Expect(':');
}

bool JsonReader::Null() {
  SkipBlanks();
  // What follows the word is not looked at: of "nullx" the x is left for the next call.
  if (text_.substr(pos_, 4) != "null") return false;
  pos_ += 4;
  return true;
}

bool JsonReader::Bool() {
  SkipBlanks();
  if (text_.substr(pos_, 4) == "true") {
    pos_ += 4;
    return true;
  }
  if (text_.substr(pos_, 5) == "false") {
    pos_ += 5;
    return false;
  }
  Fail(std::string(json_faults::kTrueOrFalse));
}

std::string JsonReader::String(size_t maxBytes) {
  Expect('"');
  const size_t start = pos_ - 1;
  std::string out;
  while (true) {
    // The limit counts decoded bytes and is tested before each further character, so a text of
    // exactly maxBytes passes and out exceeds it by one character at most.
    if (out.size() > maxBytes) {
      pos_ = start;
      Fail(Fault(json_faults::kTextTooLong, maxBytes));
    }
    if (pos_ >= text_.size()) Fail(std::string(json_faults::kTextDoesNotEnd));
    const unsigned char c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') break;
    if (c < 0x20) Fail(std::string(json_faults::kControlCharacter));
    if (c == '\\') {
      Escape(out);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++pos_;
    } else if (const size_t length = Utf8SequenceLength(text_.substr(pos_))) {
      out.append(text_.substr(pos_, length));
      pos_ += length;
    } else {
      Fail(std::string(json_faults::kNotUtf8));
    }
  }
  ++pos_;
  return out;
}

// The grammar is walked first because std::from_chars alone would also take forms that JSON lacks,
// such as "01", "1." or "inf".
template <class Number>
Number JsonReader::NumberOf() {
  SkipBlanks();
  const size_t start = pos_;
  // JSON's number: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  auto digits = [&] {
    const size_t from = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ - from;
  };
  if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
  const size_t intStart = pos_;
  const size_t intDigits = digits();
  // "0" and "-0" pass; "01" and a lone "-" do not.
  bool ok = intDigits > 0 && !(intDigits > 1 && text_[intStart] == '0');
  bool whole = true;
  if (ok && pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    ok = digits() > 0;
    whole = false;
  }
  if (ok && pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    ok = digits() > 0;
    whole = false;
  }
  Number value{};
  if (ok) {
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    if constexpr (std::is_integral_v<Number>) {
      // The spelling decides, not the value: "2.0" and "1e3" are refused for an integer type.
      ok = whole;
      if (ok) {
        // A value out of range sets ec, so 2147483648 is refused as int32_t.
        const auto [end, ec] = std::from_chars(first, last, value);
        ok = ec == std::errc() && end == last;
      }
    } else {
      const auto [end, ec] = std::from_chars(first, last, value);
      ok = ec == std::errc() && end == last && std::isfinite(value);
    }
  }
  if (!ok) {
    pos_ = start;
    Fail(std::string(std::is_integral_v<Number> ? json_faults::kWholeNumber : json_faults::kNumber));
  }
  return value;
}

// The template's body is visible only here, so a further number type needs its own line.
template int32_t JsonReader::NumberOf<int32_t>();
template int64_t JsonReader::NumberOf<int64_t>();
template double JsonReader::NumberOf<double>();
template long double JsonReader::NumberOf<long double>();

void JsonReader::End(std::string_view fault) {
  SkipBlanks();
  if (pos_ != text_.size()) Fail(std::string(fault));
}

size_t JsonReader::Position() {
  SkipBlanks();
  return pos_;
}

int64_t JsonReader::LineAt(size_t at) const {
  const std::string_view before = text_.substr(0, std::min(at, text_.size()));
  return 1 + std::count(before.begin(), before.end(), '\n');
}

void JsonReader::SkipBlanks() {
  while (pos_ < text_.size() &&
         (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t')) {
    ++pos_;
  }
}

uint32_t JsonReader::Hex4() {
  if (pos_ + 4 > text_.size()) Fail(std::string(json_faults::kHexDigits));
  uint32_t code = 0;
  const auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16);
  // std::from_chars stops at the first character that is no hexadecimal digit, so "12G4" shows up
  // as an early end.
  if (ec != std::errc() || end != text_.data() + pos_ + 4) Fail(std::string(json_faults::kHexDigits));
  pos_ += 4;
  return code;
}
void JsonReader::Escape(std::string& out) {
  ++pos_;
  if (pos_ >= text_.size()) Fail(std::string(json_faults::kTextDoesNotEnd));
  const char c = text_[pos_++];
  switch (c) {
    case '"':
    case '\\':
    case '/':
      out += c;
      return;
    case 'b':
      out += '\b';
      return;
    case 'f':
      out += '\f';
      return;
    case 'n':
      out += '\n';
      return;
    case 'r':
      out += '\r';
      return;
    case 't':
      out += '\t';
      return;
    case 'u':
      break;
    default:
      // Steps back so that the error points at the unknown letter.
      --pos_;
      Fail(std::string(json_faults::kUnknownEscape));
  }
  uint32_t code = Hex4();
  if (code >= 0xD800 && code < 0xDC00) {
    if (text_.substr(pos_, 2) != "\\u") Fail(std::string(json_faults::kLoneSurrogate));
    pos_ += 2;
    const uint32_t low = Hex4();
    if (low < 0xDC00 || low >= 0xE000) Fail(std::string(json_faults::kLoneSurrogate));
    // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  } else if (code >= 0xDC00 && code < 0xE000) {
    Fail(std::string(json_faults::kLoneSurrogate));
  }
  AppendUtf8(out, code);
}

}  // namespace lenta
