// The background and the three grids of the chart.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "chart/ChartStages.h"
#include "chart/DigitFont.h"
#include "chart/TraceWalk.h"
#include "data/Arith.h"
#include "grid/LabelText.h"

namespace lenta {

namespace {

// Paints the silver background and draws the kilometre, speed and time grids through one stateful
// canvas. The tools carry over between the functions: the kilometre grid sets none of its own and
// the time grid only the pen width, so their colours are those left by earlier drawing. Kilometre
// lines are gathered into batches, while speed and time lines are issued one by one.
std::string_view IntText(int64_t v, char (&buf)[kIntTextSize]) { return {buf, FormatInt(v, buf)}; }

// The kilometre lines with their labels, handed to the canvas as runs of
// DrawGridLines; each label is copied into the pool that the run's lines
// point into.
class KmLines {
 public:
  explicit KmLines(Canvas& canvas) : canvas_(canvas), bottom_(canvas.Height()) {}

  void Add(int32_t x, float label) {
    if (kPool - used_ < kFloatTextSize) Flush();
    Put(x, FormatWhole(label, pool_.data() + used_));
  }
  void Add(int32_t x, int64_t label) {
    if (kPool - used_ < kIntTextSize) Flush();
    Put(x, FormatInt(label, pool_.data() + used_));
  }
  // A line without its label.
  void Add(int32_t x) { Put(x, 0); }
  void Flush() {
    const size_t count = count_;
    count_ = 0;
    used_ = 0;
    if (count != 0) canvas_.DrawGridLines(lines_.data(), count, bottom_, 0, 10);
  }

 private:
  void Put(int32_t x, size_t size) {
    lines_[count_++] = {x, std::string_view(pool_.data() + used_, size)};
    used_ += size;
    if (count_ == kLines) Flush();
  }

  static constexpr size_t kLines = 512;
  static constexpr size_t kPool = 4096;
  Canvas& canvas_;
  int32_t bottom_;
  size_t count_ = 0;
  size_t used_ = 0;
  std::array<GridLine, kLines> lines_;
  std::array<char, kPool> pool_;
};

// The room a label keeps clear after it, in pixels.
constexpr int64_t kLabelGap = 2;

// Every how many kilometres a thinned grid labels a line: the least of 1,
// 2, 5, 10, 20, 50, ... at which the widest label fits between two labelled
// lines at least `spacing` pixels apart for each kilometre.
int64_t LabelStep(int64_t spacing, size_t widestChars) {
  const int64_t room = static_cast<int64_t>(widestChars) * kFontAdvance + kLabelGap;
  spacing = std::max<int64_t>(spacing, 1);
  for (int64_t decade = 1;; decade *= 10) {
    for (int64_t m : {1, 2, 5}) {
      const int64_t step = m * decade;
      if (step * spacing >= room || step >= room) return step;
    }
  }
}

// The labels of a thinned grid's lines: those whose kilometre is a whole
// multiple of `step`.
bool Labelled(int64_t km, int64_t step) { return km % step == 0; }

// The whole kilometre a label writes.
int64_t WholeOf(std::string_view text) {
  int64_t value = 0;
  bool negative = false;
  for (char c : text) {
    if (c == '-') negative = true;
    if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// Speed grid lines drawn with the wide pen.
bool IsWideSpeedLine(int i) { return i == 0 || i == 2 || i == 5 || i == 8 || i == 12 || i == 15; }

}  // namespace

void DrawBackground(Canvas& canvas) {
  canvas.SetBrushStyle(BrushMode::bsSolid);
  canvas.SetBrushColor(clSilver);
  canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
  canvas.SetPenColor(clGray);
  canvas.SetPenWidth(1);
  canvas.SetFontColor(clGray);
}

void DrawKmGrid(const KmGrid& grid, Canvas& canvas, bool thinLabels) {
  if (grid.TrueKm()) {
    const TrueKmLines range = grid.TrueLinesOn(canvas.Width());
    int64_t step = 1;
    if (thinLabels && range.First <= range.Last) {
      // The lines' least distance apart and the widest label.
      Calibration::Cursor cursor;
      int64_t spacing = std::numeric_limits<int64_t>::max();
      size_t widest = 0;
      std::optional<int64_t> before;
      char text[kIntTextSize];
      for (int64_t k = range.First; k <= range.Last; k += range.Step) {
        const int64_t x = grid.TrueLineColumn(k, cursor);
        if (before) spacing = std::min<int64_t>(spacing, std::llabs(x - *before));
        before = x;
        widest = std::max(widest, FormatInt(k, text));
      }
      if (spacing == std::numeric_limits<int64_t>::max()) spacing = canvas.Width();
      step = range.Step * LabelStep(spacing, widest);
    }
    KmLines lines(canvas);
    Calibration::Cursor cursor;
    Gathering(lines, [&] {
      for (int64_t k = range.First; k <= range.Last; k += range.Step) {
        const int32_t x = Wrap32(WrapAdd(grid.Offset(), grid.TrueLineColumn(k, cursor)));
        if (Labelled(k, step)) {
          lines.Add(x, k);
        } else {
          lines.Add(x);
        }
      }
    });
    return;
  }
  const KmLineRange range = grid.LinesOn(canvas.Width());
  int64_t step = 1;
  if (thinLabels && range.First < range.End) {
    int64_t spacing = std::numeric_limits<int64_t>::max();
    size_t widest = 0;
    char text[kFloatTextSize];
    for (int32_t i = range.First; i < range.End; ++i) {
      if (i > range.First) spacing = std::min<int64_t>(spacing, std::llabs(grid.LineColumn(i) - grid.LineColumn(i - 1)));
      widest = std::max(widest, FormatWhole(grid.Label(i), text));
    }
    if (spacing == std::numeric_limits<int64_t>::max()) spacing = canvas.Width();
    step = LabelStep(spacing, widest);
  }
  KmLines lines(canvas);
  Gathering(lines, [&] {
    char text[kFloatTextSize];
    for (int32_t i = range.First; i < range.End; ++i) {
      const int64_t x = WrapAdd(grid.Offset(), grid.LineColumn(i));
      if (step == 1 || Labelled(WholeOf(std::string_view(text, FormatWhole(grid.Label(i), text))), step)) {
        lines.Add(Wrap32(x), grid.Label(i));
      } else {
        lines.Add(Wrap32(x));
      }
    }
  });
}

void DrawSpeedGrid(Canvas& canvas) {
  const int32_t W = canvas.Width();
  const int64_t H = canvas.Height();
  canvas.SetPenColor(clRed);
  canvas.SetPenWidth(2);
  for (int i = 0; i <= 15; ++i) {
    canvas.SetPenWidth(IsWideSpeedLine(i) ? 2 : 1);
    const int32_t y = Wrap32(H - 10 - 20 * i);
    canvas.MoveTo(0, y);
    canvas.LineTo(W, y);
    canvas.SetFontColor(clRed);
    char text[kIntTextSize];
    const int32_t labelY = Wrap32(H - 16 - 20 * i);
    canvas.TextOut(20 + 50 * i, labelY, IntText(10 * i, text));
    // Odd lines from 5 up carry a second scale at column 70: i = 5 gives 0, i = 7 gives 1 and i =
    // 15 gives 5.
    if (i >= 5 && i % 2 == 1) canvas.TextOut(70, labelY, IntText((i - 5) / 2, text));
  }
}

void DrawTimeGrid(Canvas& canvas) {
  const int32_t W = canvas.Width();
  const int64_t H = canvas.Height();
  canvas.SetPenWidth(1);
  for (int i = 0; i <= 6; ++i) {
    // Only the last line, at row H - 520 with labels 30 and 24, is wide; the pen is still 2 wide
    // on return.
    if (i == 6) canvas.SetPenWidth(2);
    const int32_t y = Wrap32(H - 340 - 30 * i);
    canvas.MoveTo(0, y);
    canvas.LineTo(W, y);
    char text[kIntTextSize];
    const int32_t labelY = Wrap32(H - 346 - 30 * i);
    canvas.TextOut(20 + 50 * i, labelY, IntText(5 * i, text));
    canvas.TextOut(570, labelY, IntText(4 * i, text));
  }
}

}  // namespace lenta
