#pragma once
// A canvas with only the basic calls, each passed on to another canvas: the
// batched operations reach it as the plain calls of their defaults.
#include "chart/Canvas.h"

namespace lenta {

class ForwardingCanvas : public Canvas {
 public:
  explicit ForwardingCanvas(Canvas& target) : target_(target) {}
  void SetPenColor(RgbColor color) override { target_.SetPenColor(color); }
  void SetPenWidth(int32_t width) override { target_.SetPenWidth(width); }
  void SetBrushColor(RgbColor color) override { target_.SetBrushColor(color); }
  void SetBrushStyle(BrushMode style) override { target_.SetBrushStyle(style); }
  void SetFontColor(RgbColor color) override { target_.SetFontColor(color); }
  void FillRect(int32_t l, int32_t t, int32_t r, int32_t b) override { target_.FillRect(l, t, r, b); }
  void MoveTo(int32_t x, int32_t y) override { target_.MoveTo(x, y); }
  void LineTo(int32_t x, int32_t y) override { target_.LineTo(x, y); }
  void TextOut(int32_t x, int32_t y, std::string_view text) override { target_.TextOut(x, y, text); }
  int32_t Width() const override { return target_.Width(); }
  int32_t Height() const override { return target_.Height(); }

 private:
  Canvas& target_;
};

}  // namespace lenta
