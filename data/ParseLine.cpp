#include "data/ParseLine.h"

#include "data/Arith.h"
#include "data/NumberReading.h"

namespace lenta {

namespace {

constexpr char kSeparator = '#';
constexpr int64_t kMinutesPerHour = 60;

// Reads the fields of a line from left to right. Once the separators run
// out every further field is empty.
class FieldReader {
 public:
  explicit FieldReader(std::string_view line) : next_(line.data()), end_(line.data() + line.size()) {}

  // The text of the next field, up to the next separator or the line end.
  std::string_view Cut() {
    if (done_) return {};
    const char* start = next_;
    const char* p = start;
    while (p != end_ && *p != kSeparator) ++p;
    Advance(p);
    return {start, static_cast<std::size_t>(p - start)};
  }

  // The next field by the strict whole-number reading. Plain decimal fields
  // of up to nine digits, as recorders write them, are read in the same
  // pass that finds their end; every other text goes to the full reading,
  // which also reports the error.
  int32_t Whole() {
    constexpr std::ptrdiff_t kPlainDigits = 9;  // always within the 32-bit range
    if (!done_) {
      const char* p = next_;
      const bool negative = p != end_ && *p == '-';
      if (negative) ++p;
      const char* digits = p;
      uint32_t value = 0;
      while (p != end_ && p - digits < kPlainDigits) {
        const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
        if (d > 9) break;
        value = value * 10 + d;
        ++p;
      }
      if (p != digits && (p == end_ || *p == kSeparator)) {
        Advance(p);
        const int32_t magnitude = static_cast<int32_t>(value);
        return negative ? -magnitude : magnitude;
      }
    }
    return StrictInt(Cut());
  }

 private:
  // Moves past the field that ends at p.
  void Advance(const char* p) {
    if (p == end_) {
      done_ = true;
    } else {
      next_ = p + 1;
    }
  }

  const char* next_;
  const char* end_;
  bool done_ = false;
};

}  // namespace

TParsedLine ParseLine(std::string_view line) {
  FieldReader fields(line);
  TParsedLine parsed;
  parsed.Speed = ToSingle(LenientReal(fields.Cut()));
  const int32_t hours = fields.Whole();
  const int32_t minutes = fields.Whole();
  parsed.MinuteOfDay = Wrap32(static_cast<int64_t>(Wrap32(hours * kMinutesPerHour)) + minutes);
  parsed.Seconds = fields.Whole();
  parsed.Code = Low16(fields.Whole());
  parsed.Step = Low16(fields.Whole());
  // The seventh field ends at the next separator; anything after it is
  // ignored.
  parsed.AuxValue = ToSingle(LenientReal(fields.Cut()));
  return parsed;
}

}  // namespace lenta
