#pragma once
// A canvas for tests that logs every call with its arguments, and keeps no
// pixels. Width and Height are set at construction.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "chart/Canvas.h"

namespace lenta::test {

enum class CallKind { PenColor, PenWidth, BrushColor, BrushStyle, FontColor, FillRect, MoveTo, LineTo, TextOut };

// One logged call. Colours, widths and styles go in A; points in A, B;
// rectangles in A, B, C, D; a text's position in A, B and its text in Text.
struct CanvasCall {
  CallKind Kind;
  int64_t A = 0;
  int64_t B = 0;
  int64_t C = 0;
  int64_t D = 0;
  std::string Text;

  bool operator==(const CanvasCall&) const = default;
};

inline CanvasCall Call(CallKind kind, int64_t a = 0, int64_t b = 0, int64_t c = 0, int64_t d = 0,
                       std::string_view text = {}) {
  return {kind, a, b, c, d, std::string(text)};
}
inline CanvasCall PenColor(RgbColor c) { return Call(CallKind::PenColor, c); }
inline CanvasCall PenWidth(int32_t w) { return Call(CallKind::PenWidth, w); }
inline CanvasCall BrushColor(RgbColor c) { return Call(CallKind::BrushColor, c); }
inline CanvasCall BrushStyle(BrushMode s) { return Call(CallKind::BrushStyle, static_cast<int64_t>(s)); }
inline CanvasCall FontColor(RgbColor c) { return Call(CallKind::FontColor, c); }
inline CanvasCall FillRect(int32_t l, int32_t t, int32_t r, int32_t b) { return Call(CallKind::FillRect, l, t, r, b); }
inline CanvasCall MoveTo(int32_t x, int32_t y) { return Call(CallKind::MoveTo, x, y); }
inline CanvasCall LineTo(int32_t x, int32_t y) { return Call(CallKind::LineTo, x, y); }
inline CanvasCall TextOut(int32_t x, int32_t y, std::string_view text) {
  return Call(CallKind::TextOut, x, y, 0, 0, text);
}

inline std::ostream& operator<<(std::ostream& os, const CanvasCall& c) {
  static constexpr const char* kNames[] = {"PenColor", "PenWidth", "BrushColor", "BrushStyle", "FontColor",
                                           "FillRect", "MoveTo",   "LineTo",     "TextOut"};
  os << kNames[static_cast<int>(c.Kind)] << '(';
  switch (c.Kind) {
    case CallKind::PenColor:
    case CallKind::BrushColor:
    case CallKind::FontColor:
      return os << "0x" << std::hex << c.A << std::dec << ')';
    case CallKind::PenWidth:
    case CallKind::BrushStyle:
      return os << c.A << ')';
    case CallKind::FillRect:
      return os << c.A << ", " << c.B << ", " << c.C << ", " << c.D << ')';
    case CallKind::MoveTo:
    case CallKind::LineTo:
      return os << c.A << ", " << c.B << ')';
    case CallKind::TextOut:
      return os << c.A << ", " << c.B << ", \"" << c.Text << "\")";
  }
  return os << ')';
}

using CallLog = std::vector<CanvasCall>;

// The calls of one kind, in order.
inline CallLog OfKind(const CallLog& calls, CallKind kind) {
  CallLog out;
  for (const CanvasCall& c : calls) {
    if (c.Kind == kind) out.push_back(c);
  }
  return out;
}

// The calls in [from, to) of the log.
inline CallLog Slice(const CallLog& calls, size_t from, size_t to) {
  return CallLog(calls.begin() + static_cast<std::ptrdiff_t>(from), calls.begin() + static_cast<std::ptrdiff_t>(to));
}

// The index of the first call equal to `call` at or after `from`, or
// calls.size() when there is none.
inline size_t Find(const CallLog& calls, const CanvasCall& call, size_t from = 0) {
  for (size_t i = from; i < calls.size(); ++i) {
    if (calls[i] == call) return i;
  }
  return calls.size();
}

// The index of the first call of `kind` at or after `from`, or calls.size().
inline size_t FindKind(const CallLog& calls, CallKind kind, size_t from = 0) {
  for (size_t i = from; i < calls.size(); ++i) {
    if (calls[i].Kind == kind) return i;
  }
  return calls.size();
}

// A straight line as the canvas draws it: from the pen position to the end
// point, with the pen in effect at that moment.
struct DrawnLine {
  int32_t X0, Y0, X1, Y1;
  RgbColor Color;
  int32_t Width;
  bool operator==(const DrawnLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DrawnLine& l) {
  return os << "line (" << l.X0 << ", " << l.Y0 << ")-(" << l.X1 << ", " << l.Y1 << ") colour 0x" << std::hex << l.Color
            << std::dec << " width " << l.Width;
}

// Replays a log with the canvas's tool defaults and returns its lines.
inline std::vector<DrawnLine> Lines(const CallLog& calls, int32_t x = 0, int32_t y = 0, RgbColor color = clBlack,
                                    int32_t width = 1) {
  std::vector<DrawnLine> out;
  for (const CanvasCall& c : calls) {
    switch (c.Kind) {
      case CallKind::PenColor:
        color = static_cast<RgbColor>(c.A);
        break;
      case CallKind::PenWidth:
        width = static_cast<int32_t>(c.A);
        break;
      case CallKind::MoveTo:
        x = static_cast<int32_t>(c.A), y = static_cast<int32_t>(c.B);
        break;
      case CallKind::LineTo:
        out.push_back({x, y, static_cast<int32_t>(c.A), static_cast<int32_t>(c.B), color, width});
        x = static_cast<int32_t>(c.A), y = static_cast<int32_t>(c.B);
        break;
      default:
        break;
    }
  }
  return out;
}

class RecordingCanvas final : public Canvas {
 public:
  explicit RecordingCanvas(int32_t width = 985, int32_t height = 601) : width_(width), height_(height) {}

  void SetPenColor(RgbColor color) override { calls_.push_back(PenColor(color)); }
  void SetPenWidth(int32_t width) override { calls_.push_back(PenWidth(width)); }
  void SetBrushColor(RgbColor color) override { calls_.push_back(BrushColor(color)); }
  void SetBrushStyle(BrushMode style) override { calls_.push_back(BrushStyle(style)); }
  void SetFontColor(RgbColor color) override { calls_.push_back(FontColor(color)); }
  void FillRect(int32_t l, int32_t t, int32_t r, int32_t b) override { calls_.push_back(test::FillRect(l, t, r, b)); }
  void MoveTo(int32_t x, int32_t y) override { calls_.push_back(test::MoveTo(x, y)); }
  void LineTo(int32_t x, int32_t y) override { calls_.push_back(test::LineTo(x, y)); }
  void TextOut(int32_t x, int32_t y, std::string_view text) override { calls_.push_back(test::TextOut(x, y, text)); }

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }

  const CallLog& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }

 private:
  int32_t width_;
  int32_t height_;
  CallLog calls_;
};

}  // namespace lenta::test
