/*
 * Turns a review into JSON text and back, loads and saves it as a file, and checks it against the
 * recording it belongs to. The writer and the reader share one fixed order of keys, so a key
 * added, moved or renamed on one side needs the same change on the other. The reader walks the
 * text with one cursor, and a fault reports the line the cursor stands on, which is why the
 * parsing code moves back to a value before refusing it. Saving stores the limits file relative to
 * the review's folder where it can, and loading joins the two again. Loading does not compare the
 * review with a recording; that takes the separate checks at the end.
 */
#include "export/ReviewFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "data/Error.h"
#include "data/InputFile.h"
#include "data/Utf8.h"
#include "export/OutputFile.h"
#include "export/TableFields.h"

namespace lenta {
namespace {

constexpr std::string_view kIndent = "  ";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A finite number with the shortest digits that read back to the same value
// ({fmt}, whatever the locale).
template <class Number>
void AppendNumber(std::string& out, Number value) {
  // JSON has no way to write infinity or NaN, and NumberOf would refuse their text, so such a
  // value stops the writing.
  if (!std::isfinite(value)) throw Error(ErrorKind::FloatInvalid, "Invalid floating point operation");
  fmt::format_to(std::back_inserter(out), "{}", value);
}

// An absent value is written as null, which OptionalExtended reads back as absent.
void AppendOptionalNumber(std::string& out, const std::optional<Extended>& value) {
  if (value) {
    AppendNumber(out, *value);
  } else {
    out += "null";
  }
}

const char* BoolText(bool value) { return value ? "true" : "false"; }

// The parts of a review, each on its own line.
class ReviewWriter {
 public:
  // Only a reference is kept, so the string must outlive the writer. The caller appends the values
  // to the same string itself, after Member has written the key.
  explicit ReviewWriter(std::string& out) : out_(out) {}

  // The outermost brace has no key, comma or line break before it, so it cannot go through Open.
  void Begin() {
    out_ += '{';
    depth_ = 1;
  }

  // The bracket is itself a member of the level around it, so Member writes its comma and key
  // first; only then does the new, still empty level begin.
  void Open(std::string_view key, char bracket) {
    Member(key);
    out_ += bracket;
    ++depth_;
    first_ = true;
  }
  // The depth falls first, so that the bracket lines up with the line that opened it. A level
  // without members closes on the same line, as in `[]`.
  void Close(char bracket) {
    --depth_;
    if (!first_) {
      out_ += '\n';
      Indent();
    }
    out_ += bracket;
    first_ = false;
  }
  // A key (none inside an array), the value to follow.
  void Member(std::string_view key) {
    // The comma is written ahead of a later member rather than after an earlier one, so none is
    // left over before a closing bracket.
    if (!first_) out_ += ',';
    out_ += '\n';
    Indent();
    first_ = false;
    if (!key.empty()) {
      AppendJsonText(out_, key);
      out_ += ": ";
    }
  }
  std::string& Out() { return out_; }

 private:
  void Indent() {
    for (int i = 0; i < depth_; ++i) out_ += kIndent;
  }
  std::string& out_;
  int depth_ = 0;
  // True until the current level has a member. One flag serves all the levels: when an inner one
  // closes, the outer one holds at least that member, so Close can simply set false.
  bool first_ = true;
};

// The text of a fault with its varying parts.
template <class... Parts>
std::string Fault(std::string_view format, const Parts&... parts) {
  // The format is a run-time value, so {fmt} matches it with the parts only when the call is made:
  // a placeholder without a part throws there instead of failing to compile.
  return fmt::format(fmt::runtime(format), parts...);
}

// A strict reader of the one schema: the keys in their order, nothing
// missing and nothing more.
class ReviewReader {
 public:
  // The text is viewed, not copied, and must stay alive while the reader is used.
  explicit ReviewReader(std::string_view text) : text_(text) {}

  // The line is taken from the cursor as it stands, so a caller that has already read past the bad
  // value calls Back first.
  [[noreturn]] void Fail(const std::string& what) const {
    Error error(ErrorKind::Convert, what);
    error.SetLine(LineAt(pos_));
    error.SetId(MessageId::ReviewMalformed, what);
    throw error;
  }

  // On a mismatch the cursor stays at the character found instead, or at the end of the text.
  void Expect(char c) {
    SkipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != c) Fail(Fault(review_faults::kCharacterExpected, c));
    ++pos_;
  }
  // Blanks are consumed even when the answer is no; the character itself is never taken.
  bool Peek(char c) {
    SkipBlanks();
    return pos_ < text_.size() && text_[pos_] == c;
  }
  // The next member of an object is `key`; `first` says no comma comes before.
  void Key(std::string_view key, bool first = false) {
    if (!first) Expect(',');
    SkipBlanks();
    const size_t at = pos_;
    // The decoded text is compared, so a key spelled with escapes matches as well.
    if (String() != key) {
      pos_ = at;
      Fail(Fault(review_faults::kKeyExpected, key));
    }
    Expect(':');
  }
  // Reads `[ item, ... ]`, calling `item` for each.
  template <class Item>
  void Array(Item item) {
    Expect('[');
    // The loop below reads an item before it looks for a comma, so an empty array has to be
    // settled here. After a comma another item must follow: in `[{...},]` the item meets the
    // bracket and fails.
    if (Peek(']')) {
      ++pos_;
      return;
    }
    do {
      item();
    } while (Comma());
    Expect(']');
  }
  bool Comma() {
    if (!Peek(',')) return false;
    ++pos_;
    return true;
  }
  // When the value is something else, the cursor is left at its first character, ready for the
  // next read. Letters directly after the word are not looked at here; the comma or brace expected
  // next refuses them.
  bool Null() {
    SkipBlanks();
    if (text_.substr(pos_, 4) != "null") return false;
    pos_ += 4;
    return true;
  }
  bool Bool() {
    SkipBlanks();
    if (text_.substr(pos_, 4) == "true") {
      pos_ += 4;
      return true;
    }
    if (text_.substr(pos_, 5) == "false") {
      pos_ += 5;
      return false;
    }
    Fail(std::string(review_faults::kTrueOrFalse));
  }
  // A text of at most `maxBytes` bytes once read; a longer one is refused
  // at its start before more of it is taken.
  std::string String(size_t maxBytes = kMaxReviewNameBytes) {
    Expect('"');
    // The offset of the opening quote, which Expect has just passed.
    const size_t start = pos_ - 1;
    std::string out;
    while (true) {
      if (out.size() > maxBytes) {
        pos_ = start;
        Fail(Fault(review_faults::kTextTooLong, maxBytes));
      }
      if (pos_ >= text_.size()) Fail(std::string(review_faults::kTextDoesNotEnd));
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') break;
      // Line breaks and tabs inside a text must be written as escapes, so a text never spans
      // lines.
      if (c < 0x20) Fail(std::string(review_faults::kControlCharacter));
      if (c == '\\') {
        Escape(out);
      } else if (c < 0x80) {
        out += static_cast<char>(c);
        ++pos_;
      } else if (const size_t length = Utf8SequenceLength(text_.substr(pos_))) {
        out.append(text_.substr(pos_, length));
        pos_ += length;
      } else {
        Fail(std::string(review_faults::kNotUtf8));
      }
    }
    ++pos_;
    return out;
  }
  // The grammar is checked by hand before std::from_chars converts the span, because from_chars
  // alone would also take "inf", "nan" or "01". On failure the cursor returns to the start of the
  // number.
  template <class Number>
  Number NumberOf() {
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
    // A leading zero must stand alone: "0" and "-0.5" pass, "01" and "-01" do not, since intStart
    // lies after the minus.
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
        // "5.0" and "1e3" fit the grammar but are refused for an integer type. So is a number out
        // of range, such as 2147483648 for int32_t, through the error code of from_chars.
        ok = whole;
        if (ok) {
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
      Fail(std::string(std::is_integral_v<Number> ? review_faults::kWholeNumber : review_faults::kNumber));
    }
    return value;
  }
  void End() {
    SkipBlanks();
    if (pos_ != text_.size()) Fail(std::string(review_faults::kTrailing));
  }
  // Used before Fail, to put the fault on the value's own line, and once at the start to pass the
  // byte order mark.
  void Back(size_t at) { pos_ = at; }
  // Lines count from 1. The count runs from the start of the text at each call, so its cost grows
  // with `at`.
  int64_t LineAt(size_t at) const {
    const std::string_view before = text_.substr(0, std::min(at, text_.size()));
    return 1 + std::count(before.begin(), before.end(), '\n');
  }
  // Blanks are skipped first, so the offset is that of the value itself, even when it stands on a
  // later line than its key.
  size_t Position() {
    SkipBlanks();
    return pos_;
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  uint32_t Hex4() {
    if (pos_ + 4 > text_.size()) Fail(std::string(review_faults::kHexDigits));
    uint32_t code = 0;
    const auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16);
    // from_chars stops quietly at the first character that is no hex digit, so the end is checked
    // too: of "0x41" it takes only the "0", and the escape is refused.
    if (ec != std::errc() || end != text_.data() + pos_ + 4) Fail(std::string(review_faults::kHexDigits));
    pos_ += 4;
    return code;
  }
  // Called with the cursor on the backslash; leaves it after the whole escape, including the
  // second half of a surrogate pair.
  void Escape(std::string& out) {
    ++pos_;
    if (pos_ >= text_.size()) Fail(std::string(review_faults::kTextDoesNotEnd));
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
        // Back onto the unknown character. If that is a line break, the fault would otherwise name
        // the line after it.
        --pos_;
        Fail(std::string(review_faults::kUnknownEscape));
    }
    uint32_t code = Hex4();
    // Characters above U+FFFF are escaped in JSON as a high and a low surrogate. Either half
    // without the other is refused, as it has no valid UTF-8 form.
    if (code >= 0xD800 && code < 0xDC00) {
      if (text_.substr(pos_, 2) != "\\u") Fail(std::string(review_faults::kLoneSurrogate));
      pos_ += 2;
      const uint32_t low = Hex4();
      if (low < 0xDC00 || low >= 0xE000) Fail(std::string(review_faults::kLoneSurrogate));
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code < 0xE000) {
      Fail(std::string(review_faults::kLoneSurrogate));
    }
    AppendUtf8(out, code);
  }
  // Escape passes no surrogates and nothing above 0x10FFFF, so four bytes are enough. For example,
  // 0xE9 takes the second branch and becomes C3 A9.
  static void AppendUtf8(std::string& out, uint32_t code) {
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

  std::string_view text_;
  size_t pos_ = 0;
};

// Capital hex digits are refused, because CheckReviewIsOf compares the hashes as plain text.
bool IsSha256Hex(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Tries the kinds by number, so they must run from 0 to kEventKindCount - 1 without holes. The
// names are the ones ReviewToJson writes.
std::optional<EventKind> EventKindOfName(std::string_view name) {
  for (int k = 0; k < kEventKindCount; ++k) {
    if (EventKindName(static_cast<EventKind>(k)) == name) return static_cast<EventKind>(k);
  }
  return std::nullopt;
}

std::optional<Extended> OptionalExtended(ReviewReader& in) {
  if (in.Null()) return std::nullopt;
  return in.NumberOf<Extended>();
}

}  // namespace

// The suffix follows the whole path, so the recording's own extension stays in the name.
std::string ReviewPathOf(std::string_view recordingPath) {
  return std::string(recordingPath).append(kReviewSuffix);
}

std::string ReviewToJson(const Review& review) {
  std::string out;
  ReviewWriter w(out);
  w.Begin();
  w.Member("version");
  // The version written is the one this code knows, whatever review.Version holds.
  AppendNumber(out, kReviewVersion);
  w.Open("recording", '{');
  w.Member("name");
  AppendJsonText(out, review.RecordingName);
  w.Member("sha256");
  AppendJsonText(out, review.RecordingSha256);
  w.Close('}');
  w.Open("view", '{');
  w.Member("scale");
  AppendNumber(out, review.View.Scale);
  w.Member("start_km");
  AppendJsonText(out, review.View.StartKm);
  w.Member("count_up");
  out += BoolText(review.View.CountUp);
  w.Member("real_tape");
  out += BoolText(review.View.RealTape);
  w.Close('}');
  w.Member("limits");
  // No limits file is written as null; the reader refuses an empty text here, so there is one
  // spelling for it.
  if (review.LimitsFile.empty()) {
    out += "null";
  } else {
    AppendJsonText(out, review.LimitsFile);
  }
  const EventThresholds& t = review.Thresholds;
  w.Open("thresholds", '{');
  w.Member("stop_speed_kmh");
  AppendNumber(out, t.StopSpeed);
  w.Member("stop_min_s");
  AppendNumber(out, t.StopMinSeconds);
  w.Member("aux_fall");
  AppendNumber(out, t.AuxFall);
  w.Member("margin_kmh");
  AppendNumber(out, t.Margin);
  w.Member("overspeed_min_s");
  AppendNumber(out, t.OverspeedMinSeconds);
  w.Member("gap_min_s");
  AppendNumber(out, t.GapMinSeconds);
  w.Close('}');
  w.Open("calibration", '[');
  for (const CalibrationPoint& p : review.Calibration) {
    // An empty key gives just the comma, line break and indent. The item is then written by hand
    // to keep it on one line.
    w.Member({});
    out += "{\"metres\": ";
    AppendNumber(out, p.Metres);
    out += ", \"km\": ";
    AppendNumber(out, p.Km);
    out += '}';
  }
  w.Close(']');
  w.Open("markers", '{');
  w.Member("a");
  AppendOptionalNumber(out, review.MarkerA);
  w.Member("b");
  AppendOptionalNumber(out, review.MarkerB);
  w.Close('}');
  w.Open("remarks", '[');
  // Written in the order held. ReviewFromJson refuses remarks whose metres fall, and events that
  // do not strictly ascend, so both lists must be in order before saving.
  for (const Remark& r : review.Remarks) {
    w.Member({});
    out += "{\"metres\": ";
    AppendNumber(out, r.Metres);
    out += ", \"text\": ";
    AppendJsonText(out, r.Text);
    out += '}';
  }
  w.Close(']');
  w.Open("events", '[');
  for (const EventReview& e : review.Events) {
    w.Member({});
    out += "{\"kind\": \"";
    // The name goes between the quotes as it is, so a kind's name must not contain anything JSON
    // has to escape.
    out += EventKindName(e.Event.Kind);
    out += "\", \"first_sample\": ";
    AppendNumber(out, e.Event.FirstSample);
    out += ", \"last_sample\": ";
    AppendNumber(out, e.Event.LastSample);
    out += ", \"verdict\": ";
    // Verdict::None is null in the file; the reader does not accept it by name.
    if (e.Verdict == Verdict::None) {
      out += "null";
    } else {
      AppendJsonText(out, VerdictName(e.Verdict));
    }
    out += ", \"comment\": ";
    AppendJsonText(out, e.Comment);
    out += '}';
  }
  w.Close(']');
  w.Close('}');
  out += '\n';
  return out;
}

Review ReviewFromJson(std::string_view json) {
  ReviewReader in(json);
  Review review;
  // A byte order mark, as editors on some desktops save UTF-8, is taken.
  if (json.starts_with(kByteOrderMark)) in.Back(kByteOrderMark.size());
  in.Expect('{');
  in.Key("version", true);
  const size_t versionAt = in.Position();
  review.Version = in.NumberOf<int32_t>();
  // Checked before the rest is read, so a file of another version is reported as such and not as a
  // missing or unexpected key.
  if (review.Version != kReviewVersion) {
    in.Back(versionAt);
    in.Fail(Fault(review_faults::kUnknownVersion, review.Version, kReviewVersion));
  }
  in.Key("recording");
  in.Expect('{');
  in.Key("name", true);
  review.RecordingName = in.String();
  in.Key("sha256");
  const size_t shaAt = in.Position();
  review.RecordingSha256 = in.String();
  if (!IsSha256Hex(review.RecordingSha256)) {
    in.Back(shaAt);
    in.Fail(std::string(review_faults::kSha256));
  }
  in.Expect('}');

  in.Key("view");
  in.Expect('{');
  in.Key("scale", true);
  review.View.Scale = in.NumberOf<int32_t>();
  in.Key("start_km");
  // Lines records where a value stands, not its key. It has to be noted before the value is read,
  // as the cursor then moves on.
  review.Lines["start_km"] = in.LineAt(in.Position());
  review.View.StartKm = in.String();
  in.Key("count_up");
  review.Lines["count_up"] = in.LineAt(in.Position());
  review.View.CountUp = in.Bool();
  in.Key("real_tape");
  review.View.RealTape = in.Bool();
  in.Expect('}');

  in.Key("limits");
  review.Lines["limits"] = in.LineAt(in.Position());
  // With null, LimitsFile stays empty, which means no limits file.
  if (!in.Null()) {
    const size_t at = in.Position();
    review.LimitsFile = in.String();
    if (review.LimitsFile.empty()) {
      in.Back(at);
      in.Fail(std::string(review_faults::kLimitsName));
    }
  }

  EventThresholds& t = review.Thresholds;
  in.Key("thresholds");
  in.Expect('{');
  in.Key("stop_speed_kmh", true);
  review.Lines["stop_speed_kmh"] = in.LineAt(in.Position());
  t.StopSpeed = in.NumberOf<double>();
  in.Key("stop_min_s");
  review.Lines["stop_min_s"] = in.LineAt(in.Position());
  t.StopMinSeconds = in.NumberOf<int64_t>();
  in.Key("aux_fall");
  review.Lines["aux_fall"] = in.LineAt(in.Position());
  t.AuxFall = in.NumberOf<double>();
  in.Key("margin_kmh");
  review.Lines["margin_kmh"] = in.LineAt(in.Position());
  t.Margin = in.NumberOf<double>();
  in.Key("overspeed_min_s");
  review.Lines["overspeed_min_s"] = in.LineAt(in.Position());
  t.OverspeedMinSeconds = in.NumberOf<int64_t>();
  in.Key("gap_min_s");
  review.Lines["gap_min_s"] = in.LineAt(in.Position());
  t.GapMinSeconds = in.NumberOf<int64_t>();
  in.Expect('}');

  in.Key("calibration");
  review.Lines["calibration"] = in.LineAt(in.Position());
  in.Array([&] {
    CalibrationPoint p;
    in.Expect('{');
    in.Key("metres", true);
    p.Metres = in.NumberOf<Extended>();
    in.Key("km");
    p.Km = in.NumberOf<Extended>();
    in.Expect('}');
    review.Calibration.push_back(p);
  });

  in.Key("markers");
  in.Expect('{');
  in.Key("a", true);
  review.MarkerA = OptionalExtended(in);
  in.Key("b");
  review.MarkerB = OptionalExtended(in);
  in.Expect('}');

  in.Key("remarks");
  in.Array([&] {
    Remark r;
    in.Expect('{');
    in.Key("metres", true);
    const size_t at = in.Position();
    // Kept with the remark so that CheckRemarksWithin can name the line long after the text is
    // gone.
    r.Line = in.LineAt(at);
    r.Metres = in.NumberOf<Extended>();
    // Equal places are allowed: 100, 100, 250 is read, while 250 followed by 100 is refused at the
    // line of the second number.
    if (!review.Remarks.empty() && r.Metres < review.Remarks.back().Metres) {
      in.Back(at);
      in.Fail(std::string(review_faults::kRemarksOrder));
    }
    in.Key("text");
    r.Text = in.String(kMaxReviewCommentBytes);
    in.Expect('}');
    review.Remarks.push_back(std::move(r));
  });

  in.Key("events");
  in.Array([&] {
    EventReview e;
    // The start of the event, for the faults below that concern it as a whole and show only once
    // its fields are read.
    const size_t at = in.Position();
    in.Expect('{');
    in.Key("kind", true);
    const size_t kindAt = in.Position();
    const std::optional<EventKind> kind = EventKindOfName(in.String());
    if (!kind) {
      in.Back(kindAt);
      in.Fail(std::string(review_faults::kUnknownKind));
    }
    e.Event.Kind = *kind;
    in.Key("first_sample");
    e.Event.FirstSample = in.NumberOf<int32_t>();
    in.Key("last_sample");
    e.Event.LastSample = in.NumberOf<int32_t>();
    in.Key("verdict");
    if (!in.Null()) {
      const size_t verdictAt = in.Position();
      const std::optional<Verdict> verdict = VerdictOfName(in.String());
      if (!verdict || *verdict == Verdict::None) {
        in.Back(verdictAt);
        in.Fail(std::string(review_faults::kVerdict));
      }
      e.Verdict = *verdict;
    }
    in.Key("comment");
    e.Comment = in.String(kMaxReviewCommentBytes);
    in.Expect('}');
    // Samples are numbered from 1, and an event of a single sample has the same first and last.
    if (e.Event.FirstSample < 1 || e.Event.LastSample < e.Event.FirstSample) {
      in.Back(at);
      in.Fail(std::string(review_faults::kSamplesOrder));
    }
    // Each event must come strictly after the one before, so the same event given twice is refused
    // too.
    if (!review.Events.empty() && !(review.Events.back().Event < e.Event)) {
      in.Back(at);
      in.Fail(std::string(review_faults::kEventsOrder));
    }
    review.Events.push_back(std::move(e));
  });
  in.Expect('}');
  // Only blanks may follow the closing brace.
  in.End();
  return review;
}

// The reverse of NameInReview: "limits.txt" named by "runs/a.json" becomes "runs/limits.txt". An
// empty or absolute name is returned as it is, and so is a name in a review whose path has no
// folder.
std::string PathNamedByReview(std::string_view reviewPath, std::string_view named) {
  const std::filesystem::path name(named);
  if (named.empty() || name.is_absolute()) return std::string(named);
  const std::filesystem::path folder = std::filesystem::path(reviewPath).parent_path();
  return folder.empty() ? std::string(named) : (folder / name).string();
}

std::string NameInReview(std::string_view reviewPath, std::string_view file) {
  if (file.empty()) return {};
  namespace fs = std::filesystem;
  // Both paths are made absolute from the current folder and tidied as text, so that they can be
  // compared; symbolic links are not resolved.
  const fs::path absolute = fs::absolute(fs::path(file)).lexically_normal();
  const fs::path folder = fs::absolute(fs::path(reviewPath)).parent_path().lexically_normal();
  const fs::path relative = absolute.lexically_relative(folder);
  // Only a file in the review's folder or below it gets a relative name. For a review in /a/b, the
  // file /a/b/c/x is stored as "c/x", but /a/x would need ".." and stays absolute. The relative
  // path is empty when there is none, as between two drives, and that must be tested before its
  // first part is read.
  if (relative.empty() || *relative.begin() == "..") return absolute.string();
  return relative.string();
}

void SaveReviewFile(const Review& review, const std::string& path, const std::string& recording) {
  // A copy, so the caller's review keeps the path it can open the limits file by.
  Review saved = review;
  saved.LimitsFile = NameInReview(path, review.LimitsFile);
  // The whole text is made before the output is opened, so a number that cannot be written throws
  // while `path` is still untouched.
  const std::string json = ReviewToJson(saved);
  OutputFile out(path, recording);
  out.Write(json);
  out.Commit();
}

Review LoadReviewFile(const std::string& path, FileKinds kinds) {
  Review review = ReviewFromJson(ReadSmallFile(path, kMaxReviewBytes, kinds));
  // From here on the name is resolved against the review's folder instead of being the text in the
  // file; an empty one stays empty.
  review.LimitsFile = PathNamedByReview(path, review.LimitsFile);
  return review;
}

void CheckReviewIsOf(const Review& review, std::string_view recordingName, std::string_view sha256Hex) {
  // The hash alone decides, so a renamed recording still matches its review. The names serve only
  // the message.
  if (review.RecordingSha256 == sha256Hex) return;
  const std::string of = fmt::format("{} (SHA-256 {})", QuotedText(review.RecordingName), review.RecordingSha256);
  const std::string offered = fmt::format("{} (SHA-256 {})", QuotedText(recordingName), sha256Hex);
  Error error(ErrorKind::Limit, "the review is of the recording " + of + ", not of " + offered);
  error.SetId(MessageId::ReviewOfAnotherRecording, of + "\n" + offered);
  throw error;
}

void CheckRemarksWithinRun(const Review& review, const std::vector<TSample>& samples) {
  if (review.Remarks.empty()) return;
  // Without samples the run is taken as 0 to 0 m, so only a remark at exactly 0 passes.
  if (samples.empty()) return CheckRemarksWithin(review, 0, 0);
  // The lowest and highest distance are searched for rather than taken from the ends, so the
  // samples need not be sorted by distance.
  const auto [lowest, highest] = std::minmax_element(
      samples.begin(), samples.end(), [](const TSample& a, const TSample& b) { return a.Distance < b.Distance; });
  CheckRemarksWithin(review, lowest->Distance, highest->Distance);
}

// Both ends belong to the run. The first remark outside it throws, for example "the remark at
// 1250.5 m lies outside the run (0–1200 m)": the place keeps its decimals, the ends are rounded to
// whole metres.
void CheckRemarksWithin(const Review& review, Extended firstMetres, Extended lastMetres) {
  for (const Remark& remark : review.Remarks) {
    if (remark.Metres >= firstMetres && remark.Metres <= lastMetres) continue;
    const std::string place = fmt::format("{}", static_cast<double>(remark.Metres));
    Error error(ErrorKind::Limit, fmt::format("the remark at {} m lies outside the run ({:.0f}–{:.0f} m)", place,
                                              static_cast<double>(firstMetres), static_cast<double>(lastMetres)));
    error.SetLine(remark.Line);
    error.SetId(MessageId::RemarkOutsideRun, place);
    throw error;
  }
}

}  // namespace lenta
