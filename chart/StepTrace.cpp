// The step trace and the indication bars.
#include <array>

#include "chart/ChartStages.h"
#include "chart/TraceWalk.h"
#include "data/IndicationColour.h"

namespace lenta {

namespace {

// The level of step value v, 10 pixels per unit above H - 555, and the end
// of the edge drawn where the value changes to v, 11 pixels per unit.
int64_t StepLevel(int64_t H, uint16_t v) { return H - 555 - 10 * static_cast<int64_t>(v); }
int64_t StepEdgeEnd(int64_t H, uint16_t v) { return H - 555 - 11 * static_cast<int64_t>(v); }

struct BarStyle {
  RgbColor Color;
  int Row;  // 1 to 4, counted upward
};

constexpr BarStyle StyleOf(IndicationColour colour) {
  switch (colour) {
    case IndicationColour::Red:
      return {clRed, 2};
    case IndicationColour::Yellow:
      return {clYellow, 3};
    case IndicationColour::Green:
      return {clGreen, 4};
    default:
      return {clWhite, 1};
  }
}

// The row and colour of each indication code up to kLastColourCode; larger
// codes keep the bar of the code before them.
constexpr std::array<BarStyle, kLastColourCode + 1> kBarStyles = [] {
  std::array<BarStyle, kLastColourCode + 1> styles{};
  for (size_t code = 0; code < styles.size(); ++code) styles[code] = StyleOf(kColourOfCode[code]);
  return styles;
}();

constexpr int32_t kStepPenWidth = 2;
constexpr int32_t kBarPenWidth = 2;

// Three lines of the 2-pixel pen, 2 pixels apart, make a 6-pixel band.
constexpr int32_t kBarLines = 3;
constexpr int32_t kBarGap = 2;

}  // namespace

// The pen starts at the origin record's column, at sample 1's level, and
// follows every sample from there; the canvas clips. The rule reads the
// predecessor's value from the table and carries nothing else, so the walk
// may pass over blocks left of the chart.
void DrawStepTrace(const ChartContext& ctx) {
  Canvas& canvas = ctx.Target;
  const int64_t H = canvas.Height();
  canvas.SetPenWidth(kStepPenWidth);
  canvas.SetPenColor(clBlack);
  const TraceColumns columns{ctx.Map, ctx.StepShift, 0};
  const TraceWalk walk(ctx, columns);
  DrawTrace(canvas, [&](TraceRun& run) {
    const WalkPosition start = walk.Start();
    StartTrace(run, start.XPrev, StepLevel(H, ctx.First().StepValue));
    walk.EverySample(start, run, [&](const TraceStep& step, TraceOut& out) {
      const uint16_t v = step.Sample.StepValue;
      if (v != step.Prev.StepValue) out.LineTo(step.XPrev, StepEdgeEnd(H, v));
      out.LineTo(step.X, StepLevel(H, v));
    }, UntouchedLimit(kStepPenWidth));
  });
}

// Each sample from the first with a code up to kLastColourCode draws the bar
// of its row from its predecessor's column to its own. A code up to
// kLastColourCode sets the pen colour and the row, also when neither changes.
void DrawIndicationBars(const ChartContext& ctx) {
  Canvas& canvas = ctx.Target;
  const int64_t H = canvas.Height();
  canvas.SetPenWidth(kBarPenWidth);
  canvas.SetPenColor(clWhite);
  const TraceColumns columns{ctx.Map, 0, 0};
  const TraceWalk walk(ctx, columns);
  auto issue = [&canvas](const BarSpan* bars, size_t count) { canvas.DrawBars(bars, count, kBarLines, kBarGap); };
  Gathered<BarSpan, ItemOut<BarSpan>, 256, 1, decltype(issue)> bars(issue);
  // The bar row of each code up to kLastColourCode on this canvas.
  std::array<int32_t, kLastColourCode + 1> rowY{};
  for (int code = 0; code <= kLastColourCode; ++code) rowY[code] = Wrap32(H - 520 - 6 * kBarStyles[code].Row);
  Gathering(bars, [&] {
    bool inRow = false;  // none until the first code with a bar
    int32_t y = 0;
    // After samples passed over, the code of the last of them that had a
    // bar, whose colour the pen would have: the next bar sets it.
    int32_t recolour = -1;
    const auto draw = [&](const TraceStep& step, ItemOut<BarSpan>& out) {
      const uint16_t code = step.Sample.IndicationCode;
      RgbColor color = clWhite;
      bool setsColor = code <= kLastColourCode;
      if (setsColor) {
        color = kBarStyles[code].Color;
        y = rowY[code];
        inRow = true;
      } else if (recolour >= 0) {
        color = kBarStyles[recolour].Color;
        setsColor = true;
      }
      recolour = -1;
      if (inRow) out.Add({Wrap32(step.XPrev), Wrap32(step.X), y, color, setsColor});
    };
    // Samples first + 1 .. last - 1 were passed over: their bars painted
    // nothing, and of what they carried only the row and the pen's colour
    // of the last code with a bar among them remain. One at `last` itself
    // sets its bar anyway, so the last one up to `last` will do. The
    // summary names the last such sample of each block; in the block of
    // `last`, where that one may lie beyond it, the samples are read.
    const auto carried = [&](int32_t first, int32_t last) {
      const SampleBlock* blocks = ctx.Run.Blocks.Blocks.data();
      const TSample* samples = ctx.Run.Samples.data();
      const int32_t lastBlock = last / kSampleBlock;
      int32_t at = blocks[lastBlock].LastColourSample;
      if (at > last) {
        at = -1;
        for (int32_t k = last; k > first && k >= lastBlock * kSampleBlock && at < 0; --k) {
          if (samples[k].IndicationCode <= kLastColourCode) at = k;
        }
      }
      for (int32_t b = lastBlock - 1; b >= first / kSampleBlock && at < 0; --b) at = blocks[b].LastColourSample;
      if (at <= first) return;
      const uint16_t code = ctx.Run.Samples[static_cast<size_t>(at)].IndicationCode;
      y = rowY[code];
      inRow = true;
      recolour = code;
    };
    walk.EverySample(walk.Start(), bars, draw, UntouchedLimit(kBarPenWidth), carried);
  });
}

}  // namespace lenta
