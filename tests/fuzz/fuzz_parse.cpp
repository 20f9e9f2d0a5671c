// The number readings and ParseLine on arbitrary bytes. Each reading is
// checked against a small reference written from the format's rules, and
// ParseLine against the readings applied field by field; every failure
// must be one of the system's messages.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "data/Arith.h"
#include "data/Error.h"
#include "data/NumberReading.h"
#include "data/ParseLine.h"

namespace {

using lenta::Error;
using lenta::ErrorKind;
using lenta::Extended;

// Aborting makes the fuzzer stop and keep the input. As this never returns or throws, a call
// inside a try block below cannot be mistaken for a reading's own Error.
[[noreturn]] void Fail(const char* what, std::string_view input) {
  std::fprintf(stderr, "fuzz_parse: %s (input of %zu bytes)\n", what, input.size());
  std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for anything but a hex digit, which ReferenceStrict takes as the end of a valid text.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The strict whole-number reading as the format states it.
std::optional<int32_t> ReferenceStrict(std::string_view t) {
  // Only spaces are skipped, and only in front: a leading tab or a trailing space makes the text
  // invalid.
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  bool hex = false;
  // The prefix comes after the sign, so "-$10" is -16. A 0 not followed by x stays in place as a
  // decimal digit.
  if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Refuses empty text, a lone sign and a bare prefix such as "0x", which have no digits left.
  if (i == t.size()) return std::nullopt;
  if (hex) {
    uint32_t pattern = 0;
    int significant = 0;
    for (; i < t.size(); ++i) {
      const int v = HexValue(t[i]);
      if (v < 0) return std::nullopt;
      // Leading zeros do not count, so "$000000001" is 1, but a ninth significant digit is refused
      // before it could push bits out of the pattern.
      if (significant > 0 || v != 0) ++significant;
      if (significant > 8) return std::nullopt;
      pattern = pattern * 16u + static_cast<uint32_t>(v);
    }
    // Hex digits give a bit pattern, not a magnitude: "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1.
    // Negating the unsigned value avoids signed overflow.
    return static_cast<int32_t>(negative ? 0u - pattern : pattern);
  }
  int64_t magnitude = 0;
  for (; i < t.size(); ++i) {
    if (!IsDigit(t[i])) return std::nullopt;
    magnitude = magnitude * 10 + (t[i] - '0');
    // Checked after each digit, so the next multiplication by ten cannot overflow 64 bits. The
    // bound lets 2147483648 through because it is valid after a minus sign; without one, the test
    // against INT32_MAX below refuses it.
    if (magnitude > (int64_t{1} << 31)) return std::nullopt;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// The longest leading part of t that the real reading accepts in full.
std::string_view LongestRealPrefix(std::string_view t) {
  // Nothing is refused here, only cut: "12.5abc" gives "12.5" and "abc" gives an empty view. The
  // result may also hold no digit at all, such as "+" or ".".
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && IsDigit(t[i])) ++i;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    // An exponent counts only with at least one digit. For "1e+" the index i has not moved past
    // the 1, so the "e+" is left out.
    if (j < t.size() && IsDigit(t[j])) {
      while (j < t.size() && IsDigit(t[j])) ++j;
      i = j;
    }
  }
  return t.substr(0, i);
}

// True when a valid real text is small enough that its value, formed as
// one whole number scaled by an exact power of ten, is the correctly
// rounded extended value (what strtold gives).
bool IsExactlyReadable(std::string_view p) {
  int mantissaDigits = 0;
  int fractionDigits = 0;
  bool inFraction = false;
  size_t i = 0;
  for (; i < p.size() && p[i] != 'e' && p[i] != 'E'; ++i) {
    if (p[i] == '.') inFraction = true;
    if (IsDigit(p[i])) {
      ++mantissaDigits;
      if (inFraction) ++fractionDigits;
    }
  }
  // Up to 18 digits fit a 64-bit significand exactly, and so does each power of ten up to 10^27,
  // so a single multiplication or division rounds only once. Leading zeros count too, which merely
  // skips some texts.
  if (mantissaDigits == 0 || mantissaDigits > 18) return false;
  long exponent = 0;
  if (i < p.size()) {
    std::string digits(p.substr(i + 1));
    if (digits.size() > 4) return false;
    exponent = std::strtol(digits.c_str(), nullptr, 10);
  }
  // For "12.5e3" the exponent is 3 with one fraction digit, so the value is 125 scaled by 10^2.
  const long scale = exponent - fractionDigits;
  return scale >= -27 && scale <= 27;
}

void CheckConvertError(const Error& e, std::string_view text, std::string_view input) {
  if (e.Kind() != ErrorKind::Convert) Fail("a whole-number reading failed with a foreign error", input);
  // The field as it stands, or its first 64 bytes and "..." when longer.
  constexpr size_t kQuoted = 64;
  // A field of exactly 64 bytes is quoted whole; one of 65 loses its last byte and gains the dots.
  const std::string quoted =
      text.size() > kQuoted ? std::string(text.substr(0, kQuoted)) + "..." : std::string(text);
  const std::string expected = "'" + quoted + "' is not a valid integer value";
  if (e.Message() != expected)
    Fail("conversion message does not quote the field as it stands", input);
  // Shown, it holds no control byte, nor the UTF-8 form of an 8-bit one.
  const std::string shown = lenta::VisibleText(e.Message());
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    const auto next = i + 1 < shown.size() ? static_cast<unsigned char>(shown[i + 1]) : 0;
    if (c < 0x20 || c == 0x7F || (c == 0xC2 && next >= 0x80 && next <= 0x9F))
      Fail("a message as shown holds a control byte", input);
  }
}

void CheckStrict(std::string_view t) {
  const std::optional<int32_t> expected = ReferenceStrict(t);
  try {
    const int32_t got = lenta::StrictInt(t);
    if (!expected || *expected != got) Fail("StrictInt accepts a text or value the rules do not give", t);
  } catch (const Error& e) {
    if (expected) Fail("StrictInt rejects a valid whole number", t);
    CheckConvertError(e, t, t);
  }
}

void CheckLenientInt(std::string_view t) {
  // Called before the length test, so that long inputs still run through the reading even though
  // their value is not compared.
  const int32_t got = lenta::LenientInt(t);
  if (t.size() > 96) return;  // the reference below is quadratic
  int32_t expected = 0;
  // Starts from the whole text and shortens it, so the first hit is the longest: "12ab" fails,
  // "12a" fails, "12" gives 12. With no hit the expected value stays 0. Counting from size + 1
  // lets len reach 0 without wrapping.
  for (size_t len = t.size() + 1; len-- > 0;) {
    if (const auto v = ReferenceStrict(t.substr(0, len))) {
      expected = *v;
      break;
    }
  }
  if (got != expected) Fail("LenientInt differs from its longest valid leading part", t);
}

bool SameReal(Extended a, Extended b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void CheckLenientReal(std::string_view t) {
  const Extended got = lenta::LenientReal(t);
  if (std::isnan(got)) Fail("LenientReal gives NaN", t);
  const std::string_view prefix = LongestRealPrefix(t);
  // This shows only that the bytes after the prefix have no effect, since both sides use
  // LenientReal; the value itself is checked against strtold below.
  if (!SameReal(got, lenta::LenientReal(prefix))) Fail("LenientReal differs from its longest valid leading part", t);
  if (IsExactlyReadable(prefix)) {
    // The copy supplies the terminating NUL that strtold needs and a string_view does not promise.
    const Extended reference = std::strtold(std::string(prefix).c_str(), nullptr);
    if (got != reference) Fail("LenientReal is not the exact value of a short number", t);
  }
  try {
    const float single = lenta::ToSingle(got);
    if (!std::isfinite(single)) Fail("ToSingle stored a value beyond the single range", t);
  } catch (const Error& e) {
    if (e.Kind() != ErrorKind::FloatOverflow) Fail("a real field fails other than by overflow", t);
  }
}

// What ParseLine must give, built from the readings applied in field order.
struct Expected {
  // Holds only the fields read before a failure, so it is meaningful only when error is empty.
  lenta::ParsedLine line;
  std::optional<std::string> error;
};

Expected ExpectedParse(std::string_view text) {
  // Missing fields stay empty views, and whatever follows a seventh '#' is ignored.
  std::string_view fields[7];
  size_t start = 0;
  for (int k = 0; k < 7; ++k) {
    if (start > text.size()) break;
    const size_t hash = text.find('#', start);
    const size_t end = hash == std::string_view::npos ? text.size() : hash;
    fields[k] = text.substr(start, end - start);
    // One past the size marks the text as used up. A '#' at the very end gives start equal to the
    // size instead, which is still a valid empty field.
    start = hash == std::string_view::npos ? text.size() + 1 : hash + 1;
  }
  Expected r;
  try {
    // The reading order matters: the first field to throw ends the block, so error holds the
    // message of the leftmost bad field.
    r.line.Speed = lenta::ToSingle(lenta::LenientReal(fields[0]));
    const int32_t hours = lenta::StrictInt(fields[1]);
    const int32_t minutes = lenta::StrictInt(fields[2]);
    // Formed in 64 bits because large hours times 60 exceed 32 bits; 10 hours and 30 minutes give
    // 630.
    r.line.MinuteOfDay = lenta::Wrap32(int64_t{hours} * 60 + minutes);
    r.line.Seconds = lenta::StrictInt(fields[3]);
    r.line.Code = lenta::Low16(lenta::StrictInt(fields[4]));
    r.line.Step = lenta::Low16(lenta::StrictInt(fields[5]));
    r.line.AuxValue = lenta::ToSingle(lenta::LenientReal(fields[6]));
  } catch (const Error& e) {
    r.error = e.Message();
  }
  return r;
}

// Stricter than SameReal: the sign must match too, so -0 and 0 differ.
bool SameFloat(float a, float b) {
  return std::signbit(a) == std::signbit(b) && (a == b || (std::isnan(a) && std::isnan(b)));
}

void CheckParseLine(std::string_view t) {
  const Expected expected = ExpectedParse(t);
  try {
    const lenta::ParsedLine got = lenta::ParseLine(t);
    if (expected.error) Fail("ParseLine accepts a line whose fields fail", t);
    const lenta::ParsedLine& e = expected.line;
    if (!SameFloat(got.Speed, e.Speed) || got.MinuteOfDay != e.MinuteOfDay || got.Seconds != e.Seconds ||
        got.Code != e.Code || got.Step != e.Step || !SameFloat(got.AuxValue, e.AuxValue))
      Fail("ParseLine gives other values than its fields read", t);
  } catch (const Error& e) {
    if (!expected.error) Fail("ParseLine rejects a valid line", t);
    // Comparing the texts also shows which field was reported, as a conversion message quotes it.
    if (*expected.error != e.Message()) Fail("ParseLine reports other than the leftmost bad field", t);
    if (e.Kind() != ErrorKind::Convert && e.Kind() != ErrorKind::FloatOverflow)
      Fail("ParseLine fails with a foreign error", t);
  }
}

}  // namespace

// The same bytes serve as a single field and as a whole line, so the field readings also meet '#'
// as an invalid character.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckStrict(text);
  CheckLenientInt(text);
  CheckLenientReal(text);
  CheckParseLine(text);
  return 0;
}
