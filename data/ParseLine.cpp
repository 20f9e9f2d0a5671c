#include "data/ParseLine.h"

#include <cstddef>

#include "data/Arith.h"
#include "data/DecimalToSingle.h"
#include "data/NumberReading.h"
#include "data/TerminatedLine.h"

namespace lenta {

namespace {

constexpr char kSeparator = '#';
constexpr int64_t kMinutesPerHour = 60;

int32_t MinuteOfDay(int32_t hours, int32_t minutes) {
  return Wrap32(static_cast<int64_t>(Wrap32(hours * kMinutesPerHour)) + minutes);
}

// Cuts a line into fields from left to right. Once the separators run out
// every further field is empty.
class FieldCutter {
 public:
  explicit FieldCutter(std::string_view line) : next_(line.data()), end_(line.data() + line.size()) {}

  std::string_view Cut() {
    if (done_) return {};
    const char* start = next_;
    const char* p = start;
    while (p != end_ && *p != kSeparator) ++p;
    if (p == end_) {
      done_ = true;
    } else {
      next_ = p + 1;
    }
    return {start, static_cast<std::size_t>(p - start)};
  }

 private:
  const char* next_;
  const char* end_;
  bool done_ = false;
};

// The line as the format states it: cut each field, then read it. This
// route takes every line and reports every error.
ParsedLine ParseLineInFull(std::string_view line) {
  FieldCutter fields(line);
  ParsedLine parsed;
  parsed.Speed = ToSingle(LenientReal(fields.Cut()));
  const int32_t hours = StrictInt(fields.Cut());
  const int32_t minutes = StrictInt(fields.Cut());
  parsed.MinuteOfDay = MinuteOfDay(hours, minutes);
  parsed.Seconds = StrictInt(fields.Cut());
  parsed.Code = Low16(StrictInt(fields.Cut()));
  parsed.Step = Low16(StrictInt(fields.Cut()));
  parsed.AuxValue = ToSingle(LenientReal(fields.Cut()));
  return parsed;
}

// The quick route takes, in one pass from left to right, lines whose fields
// all have the form recorders write: an optional "-" and one to nine digits
// for fields 2 to 6; an optional sign, digits, and optionally "." and
// digits, at most 19 digits in all below 2^53, for fields 1 and 7. Any
// other line goes the full route, which also reports the errors.
//
// With `terminated` the byte after the line is readable and is no digit,
// separator, sign or point, so that the scans stop there by themselves.
constexpr std::ptrdiff_t kQuickWholeDigits = 9;  // always within the 32-bit range
constexpr std::ptrdiff_t kQuickRealDigits = 19;  // fits 64 bits

template <bool terminated>
class QuickReader {
 public:
  QuickReader(const char* p, const char* end) : p_(p), end_(end) {}

  // A whole-number field up to its end; false when it has another form.
  bool Whole(int32_t& value) {
    const char* p = p_;
    const bool negative = Is(p, '-');
    p += negative;
    const char* digits = p;
    uint32_t magnitude = 0;
    for (unsigned d; More(p) && (d = Digit(*p)) <= 9; ++p) magnitude = magnitude * 10 + d;
    const std::ptrdiff_t count = p - digits;
    p_ = p;
    // Negated without a sign: too many digits may have wrapped the value,
    // which is then dropped.
    value = static_cast<int32_t>(negative ? 0U - magnitude : magnitude);
    return count > 0 && count <= kQuickWholeDigits;
  }

  // A real field up to its end, rounded to single precision; false when it
  // has another form, or in the rare case that only extended precision can
  // decide.
  bool Real(float& value) {
    const char* p = p_;
    const bool negative = Is(p, '-');
    p += negative || Is(p, '+');
    const char* integer = p;
    uint64_t digits = 0;
    for (unsigned d; More(p) && (d = Digit(*p)) <= 9; ++p) digits = digits * 10 + d;
    std::ptrdiff_t count = p - integer;
    std::ptrdiff_t fraction = 0;
    if (Is(p, '.')) {
      const char* point = ++p;
      for (unsigned d; More(p) && (d = Digit(*p)) <= 9; ++p) digits = digits * 10 + d;
      fraction = p - point;
      count += fraction;
    }
    p_ = p;
    if (count == 0) {
      // No digit at all reads as 0, without its sign.
      value = 0;
      return true;
    }
    float magnitude;
    if (count > kQuickRealDigits || digits >= kDoubleExactWholeLimit ||
        !DecimalToSingle(digits, static_cast<int>(fraction), magnitude)) {
      return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
  }

  // Steps over the separator that ends a field.
  bool Separator() {
    if (!Is(p_, kSeparator)) return false;
    ++p_;
    return true;
  }
  bool AtEnd() const { return p_ == end_; }

 private:
  static unsigned Digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }
  bool More(const char* p) const { return terminated || p != end_; }
  bool Is(const char* p, char c) const { return More(p) && *p == c; }

  const char* p_;
  const char* end_;
};

template <bool terminated>
bool ParseQuickly(std::string_view line, ParsedLine& parsed) {
  QuickReader<terminated> reader(line.data(), line.data() + line.size());
  float speed;
  int32_t hours, minutes, seconds, code, step;
  if (!reader.Real(speed) || !reader.Separator() || !reader.Whole(hours) || !reader.Separator() ||
      !reader.Whole(minutes) || !reader.Separator() || !reader.Whole(seconds) || !reader.Separator() ||
      !reader.Whole(code) || !reader.Separator() || !reader.Whole(step)) {
    return false;
  }
  // A line of six fields has an empty seventh, which reads as 0; anything
  // after the seventh field is ignored.
  float aux = 0;
  if (!reader.AtEnd() && (!reader.Separator() || !reader.Real(aux) || !(reader.AtEnd() || reader.Separator()))) {
    return false;
  }
  parsed.Speed = speed;
  parsed.MinuteOfDay = MinuteOfDay(hours, minutes);
  parsed.Seconds = seconds;
  parsed.Code = Low16(code);
  parsed.Step = Low16(step);
  parsed.AuxValue = aux;
  return true;
}

}  // namespace

ParsedLine ParseLine(std::string_view line) {
  ParsedLine parsed;
  if (ParseQuickly<false>(line, parsed)) [[likely]] {
    return parsed;
  }
  return ParseLineInFull(line);
}

bool ParseTerminatedLineQuickly(std::string_view line, ParsedLine& parsed) { return ParseQuickly<true>(line, parsed); }

}  // namespace lenta
