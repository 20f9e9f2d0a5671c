// The step trace and the indication bars.
#include <type_traits>

#include "chart/ChartStages.h"
#include "chart/RasterCanvas.h"

namespace lenta {

namespace {

// The level of step value v, 10 pixels per unit above H - 555, and the end
// of the edge drawn where the value changes to v, 11 pixels per unit.
int64_t StepLevel(int64_t H, uint16_t v) { return H - 555 - 10 * static_cast<int64_t>(v); }
int64_t StepEdgeEnd(int64_t H, uint16_t v) { return H - 555 - 11 * static_cast<int64_t>(v); }

struct BarStyle {
  TColor Color;
  int Row;  // 1 to 4, counted upward
};

// The row and colour of each indication code up to kLastBarCode; larger
// codes keep the bar of the code before them.
constexpr int kLastBarCode = 7;
constexpr BarStyle kBarStyles[kLastBarCode + 1] = {
    {clWhite, 1}, {clRed, 2}, {clWhite, 1}, {clYellow, 3}, {clYellow, 3}, {clYellow, 3}, {clGreen, 4}, {clGreen, 4},
};

}  // namespace

template <typename CanvasT>
void DrawStepTrace(const ChartContext<CanvasT>& ctx) {
  CanvasT& canvas = ctx.Target;
  const int64_t W = canvas.Width();
  const int64_t H = canvas.Height();
  const TSample* samples = ctx.State.Samples.data();
  const int32_t count = ctx.Count();

  canvas.SetPenWidth(2);
  canvas.SetPenColor(clBlack);
  // The pen starts at the origin record's column, at sample 1's level, and
  // follows every sample from there; the canvas clips.
  const TSample& origin = ctx.Origin();
  int64_t xPrev = ctx.Map.XShifted(origin.Distance, ctx.StepShift);
  TracePen<CanvasT> pen(canvas);
  pen.MoveTo(Wrap32(xPrev), Wrap32(StepLevel(H, ctx.First().StepValue)));
  uint16_t vPrev = origin.StepValue;
  for (int32_t i = 1; i < count; ++i) {
    const TSample& s = samples[i];
    const int64_t x = ctx.Map.XShifted(s.Distance, ctx.StepShift);
    if (x >= W) break;
    if (s.StepValue != vPrev) pen.LineTo(Wrap32(xPrev), Wrap32(StepEdgeEnd(H, s.StepValue)));
    pen.LineTo(Wrap32(x), Wrap32(StepLevel(H, s.StepValue)));
    xPrev = x;
    vPrev = s.StepValue;
  }
}

namespace {

// The bars on the raster canvas. Each bar of a sample is three horizontal
// lines of the 2-pixel pen, rows y - 5 .. y of the bar's row y, from column
// min(xPrev, x) - 1 to max(xPrev, x). The bar rows do not share pixels, so
// the bars of one row and colour that meet are painted as one block, with
// the same pixels as the lines one by one; a change of colour in a row
// paints what that row has gathered first.
class BarBlocks {
 public:
  explicit BarBlocks(RasterCanvas& canvas) : canvas_(canvas), H_(canvas.Height()) {}
  // Paints what is gathered and leaves the pen as the lines would have,
  // also when working out a column fails part way.
  ~BarBlocks() {
    for (int r = 1; r <= kRows; ++r) Paint(r);
    canvas_.SetPenColor(color_);
    if (drawn_) canvas_.MoveTo(penX_, Wrap32(H_ - 520 - 6 * row_ - 4));
  }
  BarBlocks(const BarBlocks&) = delete;
  BarBlocks& operator=(const BarBlocks&) = delete;

  void SetStyle(const BarStyle& style) {
    color_ = style.Color;
    row_ = style.Row;
  }
  int Row() const { return row_; }

  void Add(int64_t xPrev, int64_t x) {
    const int64_t a = Wrap32(xPrev);
    const int64_t b = Wrap32(x);
    const int64_t left = (a < b ? a : b) - 1;
    const int64_t right = a < b ? b : a;
    Block& block = blocks_[row_];
    if (block.Left <= block.Right && block.Color == color_ && left <= block.Right + 1 && right + 1 >= block.Left) {
      if (left < block.Left) block.Left = left;
      if (right > block.Right) block.Right = right;
    } else {
      Paint(row_);
      block = Block{left, right, color_};
    }
    drawn_ = true;
    penX_ = static_cast<int32_t>(b);
  }

 private:
  struct Block {
    int64_t Left = 0, Right = -1;  // empty while Left > Right
    TColor Color = clWhite;
  };
  static constexpr int kRows = 4;

  void Paint(int r) {
    const Block& b = blocks_[r];
    if (b.Left > b.Right) return;
    const int64_t top = Wrap32(H_ - 520 - 6 * r);
    canvas_.PaintBlock(b.Left, b.Right, top - 5, top, b.Color);
  }

  RasterCanvas& canvas_;
  const int64_t H_;
  Block blocks_[kRows + 1];
  TColor color_ = clWhite;
  int row_ = 0;  // none until the first code with a bar
  bool drawn_ = false;
  int32_t penX_ = 0;
};

void DrawIndicationBlocks(const ChartContext<RasterCanvas>& ctx) {
  RasterCanvas& canvas = ctx.Target;
  const int64_t W = canvas.Width();
  const TSample* samples = ctx.State.Samples.data();
  const int32_t count = ctx.Count();

  canvas.SetPenWidth(2);
  BarBlocks bars(canvas);
  int64_t xPrev = ctx.Map.X(ctx.Origin().Distance);
  for (int32_t i = 1; i < count; ++i) {
    const TSample& s = samples[i];
    const int64_t x = ctx.Map.X(s.Distance);
    if (x >= W) break;
    if (s.IndicationCode <= kLastBarCode) bars.SetStyle(kBarStyles[s.IndicationCode]);
    if (bars.Row() != 0) bars.Add(xPrev, x);
    xPrev = x;
  }
}

// The bars on any canvas, line by line.
template <typename CanvasT>
void DrawIndicationLines(const ChartContext<CanvasT>& ctx) {
  CanvasT& canvas = ctx.Target;
  const int64_t W = canvas.Width();
  const int64_t H = canvas.Height();
  const TSample* samples = ctx.State.Samples.data();
  const int32_t count = ctx.Count();

  canvas.SetPenWidth(2);
  canvas.SetPenColor(clWhite);
  int row = 0;  // none until the first code with a bar
  int64_t xPrev = ctx.Map.X(ctx.Origin().Distance);
  for (int32_t i = 1; i < count; ++i) {
    const TSample& s = samples[i];
    const int64_t x = ctx.Map.X(s.Distance);
    if (x >= W) break;
    if (s.IndicationCode <= kLastBarCode) {
      const BarStyle& style = kBarStyles[s.IndicationCode];
      canvas.SetPenColor(style.Color);
      row = style.Row;
    }
    if (row != 0) {
      // Three lines of the 2-pixel pen, 2 pixels apart, make a 6-pixel band.
      for (int j = 0; j < 3; ++j) {
        const int32_t y = Wrap32(H - 520 - 6 * row - 2 * j);
        canvas.MoveTo(Wrap32(xPrev), y);
        canvas.LineTo(Wrap32(x), y);
      }
    }
    xPrev = x;
  }
}

}  // namespace

template <typename CanvasT>
void DrawIndicationBars(const ChartContext<CanvasT>& ctx) {
  if constexpr (std::is_same_v<CanvasT, RasterCanvas>) {
    DrawIndicationBlocks(ctx);
  } else {
    DrawIndicationLines(ctx);
  }
}

// The canvases the stages are compiled for.
template void DrawStepTrace(const ChartContext<Canvas>& ctx);
template void DrawIndicationBars(const ChartContext<Canvas>& ctx);
template void DrawStepTrace(const ChartContext<RasterCanvas>& ctx);
template void DrawIndicationBars(const ChartContext<RasterCanvas>& ctx);

}  // namespace lenta
