#include "export/ReviewFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "data/Error.h"
#include "data/InputFile.h"
#include "data/Utf8.h"
#include "export/JsonReader.h"
#include "export/OutputFile.h"
#include "export/TableFields.h"

namespace lenta {
namespace {

constexpr std::string_view kIndent = "  ";

// A finite number with the shortest digits that read back to the same value
// ({fmt}, whatever the locale).
template <class Number>
void AppendNumber(std::string& out, Number value) {
  if (!std::isfinite(value)) throw Error(ErrorKind::FloatInvalid, "Invalid floating point operation");
  fmt::format_to(std::back_inserter(out), "{}", value);
}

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
  explicit ReviewWriter(std::string& out) : out_(out) {}

  void Begin() {
    out_ += '{';
    depth_ = 1;
  }

  void Open(std::string_view key, char bracket) {
    Member(key);
    out_ += bracket;
    ++depth_;
    first_ = true;
  }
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
  bool first_ = true;
};

// The text of a fault with its varying parts.
template <class... Parts>
std::string Fault(std::string_view format, const Parts&... parts) {
  return fmt::format(fmt::runtime(format), parts...);
}

bool IsSha256Hex(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::optional<EventKind> EventKindOfName(std::string_view name) {
  for (int k = 0; k < kEventKindCount; ++k) {
    if (EventKindName(static_cast<EventKind>(k)) == name) return static_cast<EventKind>(k);
  }
  return std::nullopt;
}

// No fault in a value.
struct Sound {
  template <class... Values>
  std::string_view operator()(const Values&...) const {
    return {};
  }
};

// Writes the fields ReviewFields names: the members of the objects each on
// its own line, those of an array's items on the item's line.
class FieldWriter {
 public:
  explicit FieldWriter(std::string& out) : out_(out), w_(out) {}

  void Begin() { w_.Begin(); }
  // The writer keeps no lines.
  static const int64_t* LineOf(const Review&, std::string_view) { return nullptr; }
  void End() {
    w_.Close('}');
    out_ += '\n';
  }
  template <class Fields>
  void Object(std::string_view key, Fields fields) {
    w_.Open(key, '{');
    fields();
    w_.Close('}');
  }
  template <class Item, class Fields, class Check = Sound>
  void Array(std::string_view key, const std::vector<Item>& items, Fields fields, Check = {},
             const int64_t* = nullptr) {
    w_.Open(key, '[');
    for (const Item& item : items) {
      w_.Member({});
      out_ += '{';
      inItem_ = true;
      firstInItem_ = true;
      fields(item);
      inItem_ = false;
      out_ += '}';
    }
    w_.Close(']');
  }

  void Version(std::string_view key, int32_t) {
    Key(key);
    AppendNumber(out_, kReviewVersion);
  }
  template <class Value, class Check = Sound>
  void Number(std::string_view key, const Value& value, Check = {}, const int64_t* = nullptr) {
    Key(key);
    AppendNumber(out_, value);
  }
  void OptionalNumber(std::string_view key, const std::optional<Extended>& value) {
    Key(key);
    AppendOptionalNumber(out_, value);
  }
  void Bool(std::string_view key, bool value, const int64_t* = nullptr) {
    Key(key);
    out_ += BoolText(value);
  }
  template <class Check = Sound>
  void Text(std::string_view key, const std::string& value, size_t = kMaxReviewNameBytes, Check = {},
            const int64_t* = nullptr) {
    Key(key);
    AppendJsonText(out_, value);
  }
  // An empty text as null.
  void TextOrNull(std::string_view key, const std::string& value, std::string_view, const int64_t* = nullptr) {
    Key(key);
    if (value.empty()) {
      out_ += "null";
    } else {
      AppendJsonText(out_, value);
    }
  }
  // A value by its name; `none`, when given, as null.
  template <class Value, class NameOf, class ValueOf>
  void Name(std::string_view key, Value value, NameOf nameOf, ValueOf, std::string_view,
            std::optional<Value> none = std::nullopt) {
    Key(key);
    if (none && value == *none) {
      out_ += "null";
    } else {
      AppendJsonText(out_, nameOf(value));
    }
  }

 private:
  void Key(std::string_view key) {
    if (!inItem_) return w_.Member(key);
    if (!firstInItem_) out_ += ", ";
    firstInItem_ = false;
    AppendJsonText(out_, key);
    out_ += ": ";
  }

  std::string& out_;
  ReviewWriter w_;
  bool inItem_ = false;
  bool firstInItem_ = false;
};

// Reads the fields ReviewFields names, in their order, nothing missing and
// nothing more; a value's fault is told at the value's start.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : in_(text, MessageId::ReviewMalformed, kMaxReviewNameBytes) {}

  void Begin() {
    in_.Expect('{');
    first_ = true;
  }
  // Where the settings' values stand, for the messages of their checks.
  static int64_t* LineOf(Review& review, std::string_view key) { return &review.Lines[std::string(key)]; }
  void End() {
    in_.Expect('}');
    in_.End(review_faults::kTrailing);
  }
  template <class Fields>
  void Object(std::string_view key, Fields fields) {
    Key(key);
    in_.Expect('{');
    first_ = true;
    fields();
    in_.Expect('}');
    first_ = false;
  }
  // `check` sees each item whole, and the items before it.
  template <class Item, class Fields, class Check = Sound>
  void Array(std::string_view key, std::vector<Item>& items, Fields fields, Check check = {},
             int64_t* line = nullptr) {
    Key(key);
    if (line != nullptr) *line = in_.LineAt(in_.Position());
    in_.Array([&] {
      Item item;
      const size_t at = in_.Position();
      in_.Expect('{');
      first_ = true;
      fields(item);
      in_.Expect('}');
      if (const std::string_view fault = check(item, items); !fault.empty()) in_.FailAt(at, std::string(fault));
      items.push_back(std::move(item));
    });
    first_ = false;
  }

  void Version(std::string_view key, int32_t& value) {
    Key(key);
    const size_t at = in_.Position();
    value = in_.NumberOf<int32_t>();
    if (value != kReviewVersion) in_.FailAt(at, Fault(review_faults::kUnknownVersion, value, kReviewVersion));
  }
  // `line`, when given, gets the line of the value.
  template <class Value, class Check = Sound>
  void Number(std::string_view key, Value& value, Check check = {}, int64_t* line = nullptr) {
    Key(key);
    const size_t at = in_.Position();
    if (line != nullptr) *line = in_.LineAt(at);
    value = in_.NumberOf<Value>();
    if (const std::string_view fault = check(value); !fault.empty()) in_.FailAt(at, std::string(fault));
  }
  void OptionalNumber(std::string_view key, std::optional<Extended>& value) {
    Key(key);
    if (in_.Null()) {
      value.reset();
    } else {
      value = in_.NumberOf<Extended>();
    }
  }
  void Bool(std::string_view key, bool& value, int64_t* line = nullptr) {
    Key(key);
    if (line != nullptr) *line = in_.LineAt(in_.Position());
    value = in_.Bool();
  }
  template <class Check = Sound>
  void Text(std::string_view key, std::string& value, size_t maxBytes = kMaxReviewNameBytes, Check check = {},
            int64_t* line = nullptr) {
    Key(key);
    const size_t at = in_.Position();
    if (line != nullptr) *line = in_.LineAt(at);
    value = in_.String(maxBytes);
    if (const std::string_view fault = check(value); !fault.empty()) in_.FailAt(at, std::string(fault));
  }
  void TextOrNull(std::string_view key, std::string& value, std::string_view emptyFault, int64_t* line = nullptr) {
    Key(key);
    if (line != nullptr) *line = in_.LineAt(in_.Position());
    value.clear();
    if (in_.Null()) return;
    Text({}, value, kMaxReviewNameBytes,
         [emptyFault](const std::string& text) { return text.empty() ? emptyFault : std::string_view(); });
  }
  template <class Value, class NameOf, class ValueOf>
  void Name(std::string_view key, Value& value, NameOf, ValueOf valueOf, std::string_view fault,
            std::optional<Value> none = std::nullopt) {
    Key(key);
    if (none && in_.Null()) {
      value = *none;
      return;
    }
    const size_t at = in_.Position();
    const std::optional<Value> named = valueOf(in_.String(kMaxReviewNameBytes));
    if (!named || (none && *named == *none)) in_.FailAt(at, std::string(fault));
    value = *named;
  }

 private:
  // An empty key is one already read.
  void Key(std::string_view key) {
    if (key.empty()) return;
    in_.Key(key, first_);
    first_ = false;
  }

  JsonReader in_;
  bool first_ = true;
};

std::string_view Sha256Fault(const std::string& text) {
  return IsSha256Hex(text) ? std::string_view() : review_faults::kSha256;
}

std::string_view EventFault(const EventReview& e, const std::vector<EventReview>& before) {
  if (e.Event.FirstSample < 1 || e.Event.LastSample < e.Event.FirstSample) return review_faults::kSamplesOrder;
  if (!before.empty() && !(before.back().Event < e.Event)) return review_faults::kEventsOrder;
  return {};
}

// The fields of a review, each once, in the order of the file: `io` writes
// them from a const Review or reads them into a Review.
template <class Io, class ReviewT>
void ReviewFields(Io& io, ReviewT& review) {
  io.Begin();
  io.Version("version", review.Version);
  io.Object("recording", [&] {
    io.Text("name", review.RecordingName);
    io.Text("sha256", review.RecordingSha256, kMaxReviewNameBytes, Sha256Fault);
  });
  io.Object("view", [&] {
    io.Number("scale", review.View.Scale);
    io.Text("start_km", review.View.StartKm, kMaxReviewNameBytes, Sound{}, io.LineOf(review, "start_km"));
    io.Bool("count_up", review.View.CountUp, io.LineOf(review, "count_up"));
    io.Bool("real_tape", review.View.RealTape);
  });
  io.TextOrNull("limits", review.LimitsFile, review_faults::kLimitsName, io.LineOf(review, "limits"));
  auto& t = review.Thresholds;
  io.Object("thresholds", [&] {
    io.Number("stop_speed_kmh", t.StopSpeed, Sound{}, io.LineOf(review, "stop_speed_kmh"));
    io.Number("stop_min_s", t.StopMinSeconds, Sound{}, io.LineOf(review, "stop_min_s"));
    io.Number("aux_fall", t.AuxFall, Sound{}, io.LineOf(review, "aux_fall"));
    io.Number("margin_kmh", t.Margin, Sound{}, io.LineOf(review, "margin_kmh"));
    io.Number("overspeed_min_s", t.OverspeedMinSeconds, Sound{}, io.LineOf(review, "overspeed_min_s"));
    io.Number("gap_min_s", t.GapMinSeconds, Sound{}, io.LineOf(review, "gap_min_s"));
  });
  io.Array(
      "calibration", review.Calibration,
      [&](auto& p) {
        io.Number("metres", p.Metres);
        io.Number("km", p.Km);
      },
      Sound{}, io.LineOf(review, "calibration"));
  io.Object("markers", [&] {
    io.OptionalNumber("a", review.MarkerA);
    io.OptionalNumber("b", review.MarkerB);
  });
  // The remarks so far are those before the one read.
  const auto inOrder = [&review](const Extended& metres) {
    return !review.Remarks.empty() && metres < review.Remarks.back().Metres ? review_faults::kRemarksOrder
                                                                             : std::string_view();
  };
  io.Array("remarks", review.Remarks, [&](auto& r) {
    io.Number("metres", r.Metres, inOrder, &r.Line);
    io.Text("text", r.Text, kMaxReviewCommentBytes);
  });
  io.Array(
      "events", review.Events,
      [&](auto& e) {
        io.Name("kind", e.Event.Kind, EventKindName, EventKindOfName, review_faults::kUnknownKind);
        io.Number("first_sample", e.Event.FirstSample);
        io.Number("last_sample", e.Event.LastSample);
        io.Name("verdict", e.Verdict, VerdictName, VerdictOfName, review_faults::kVerdict,
                std::optional<Verdict>(Verdict::None));
        io.Text("comment", e.Comment, kMaxReviewCommentBytes);
      },
      EventFault);
  io.End();
}

}  // namespace

std::string ReviewPathOf(std::string_view recordingPath) {
  return std::string(recordingPath).append(kReviewSuffix);
}

std::string ReviewToJson(const Review& review) {
  std::string out;
  FieldWriter writer(out);
  ReviewFields(writer, review);
  return out;
}

Review ReviewFromJson(std::string_view json) {
  FieldReader reader(json);
  Review review;
  ReviewFields(reader, review);
  return review;
}

std::string PathNamedByReview(std::string_view reviewPath, std::string_view named) {
  const std::filesystem::path name(named);
  if (named.empty() || name.is_absolute()) return std::string(named);
  const std::filesystem::path folder = std::filesystem::path(reviewPath).parent_path();
  return folder.empty() ? std::string(named) : (folder / name).string();
}

std::string NameInReview(std::string_view reviewPath, std::string_view file) {
  if (file.empty()) return {};
  namespace fs = std::filesystem;
  const fs::path absolute = fs::absolute(fs::path(file)).lexically_normal();
  const fs::path folder = fs::absolute(fs::path(reviewPath)).parent_path().lexically_normal();
  const fs::path relative = absolute.lexically_relative(folder);
  if (relative.empty() || *relative.begin() == "..") return absolute.string();
  return relative.string();
}

void SaveReviewFile(const Review& review, const std::string& path, const std::string& recording) {
  Review saved = review;
  saved.LimitsFile = NameInReview(path, review.LimitsFile);
  const std::string json = ReviewToJson(saved);
  OutputFile out(path, recording);
  out.Write(json);
  out.Commit();
}

Review LoadReviewFile(const std::string& path, FileKinds kinds) {
  Review review = ReviewFromJson(ReadSmallFile(path, kMaxReviewBytes, kinds));
  review.LimitsFile = PathNamedByReview(path, review.LimitsFile);
  return review;
}

void CheckReviewIsOf(const Review& review, std::string_view recordingName, std::string_view sha256Hex) {
  if (review.RecordingSha256 == sha256Hex) return;
  const std::string of = fmt::format("{} (SHA-256 {})", QuotedText(review.RecordingName), review.RecordingSha256);
  const std::string offered = fmt::format("{} (SHA-256 {})", QuotedText(recordingName), sha256Hex);
  Error error(ErrorKind::Limit, "the review is of the recording " + of + ", not of " + offered);
  error.SetId(MessageId::ReviewOfAnotherRecording, of + "\n" + offered);
  throw error;
}

void CheckRemarksWithinRun(const Review& review, const std::vector<TSample>& samples) {
  if (review.Remarks.empty()) return;
  if (samples.empty()) return CheckRemarksWithin(review, 0, 0);
  const auto [lowest, highest] = std::minmax_element(
      samples.begin(), samples.end(), [](const TSample& a, const TSample& b) { return a.Distance < b.Distance; });
  CheckRemarksWithin(review, lowest->Distance, highest->Distance);
}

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
