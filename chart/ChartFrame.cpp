// The background and the three grids of the chart.
#include <array>
#include <cmath>
#include <string_view>

#include "chart/ChartStages.h"
#include "chart/TraceWalk.h"
#include "data/Arith.h"

namespace lenta {

namespace {

std::string_view IntText(int64_t v, char (&buf)[kIntTextSize]) { return {buf, FormatInt(v, buf)}; }

// The kilometre lines with their labels, handed to the canvas as runs of
// DrawGridLines; each label is copied into the pool that the run's lines
// point into.
class KmLines {
 public:
  explicit KmLines(Canvas& canvas) : canvas_(canvas), bottom_(canvas.Height()) {}

  void Add(int32_t x, float label) {
    if (kPool - used_ < kFloatTextSize) Flush();
    char* text = pool_.data() + used_;
    const size_t size = FormatWhole(label, text);
    used_ += size;
    lines_[count_++] = {x, std::string_view(text, size)};
    if (count_ == kLines) Flush();
  }
  void Flush() {
    const size_t count = count_;
    count_ = 0;
    used_ = 0;
    if (count != 0) canvas_.DrawGridLines(lines_.data(), count, bottom_, 0, 10);
  }

 private:
  static constexpr size_t kLines = 512;
  static constexpr size_t kPool = 4096;
  Canvas& canvas_;
  int32_t bottom_;
  size_t count_ = 0;
  size_t used_ = 0;
  std::array<GridLine, kLines> lines_;
  std::array<char, kPool> pool_;
};

// Speed grid lines drawn with the wide pen.
bool IsWideSpeedLine(int i) { return i == 0 || i == 2 || i == 5 || i == 8 || i == 12 || i == 15; }

}  // namespace

size_t FormatInt(int64_t v, char* buf) {
  char digits[kIntTextSize];
  size_t n = 0;
  uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  size_t len = 0;
  if (v < 0) buf[len++] = '-';
  while (n > 0) buf[len++] = digits[--n];
  return len;
}

size_t FormatWhole(float v, char* buf) {
  if (std::isnan(v)) {
    constexpr std::string_view kNan = "NAN";
    return kNan.copy(buf, kNan.size());
  }
  if (std::isinf(v)) {
    const std::string_view inf = v < 0 ? "-INF" : "INF";
    return inf.copy(buf, inf.size());
  }
  const Extended e = v;
  if (std::fabs(e) < 0x1p62L) return FormatInt(ChartRound(e), buf);
  // Beyond 2^62 every single is a whole number below 2^128, written out
  // exactly from its significand and exponent.
  int exponent = 0;
  const float fraction = std::frexp(std::fabs(v), &exponent);
  const auto significand = static_cast<uint32_t>(std::ldexp(fraction, 24));
  unsigned __int128 magnitude = static_cast<unsigned __int128>(significand) << (exponent - 24);
  char digits[kFloatTextSize];
  size_t n = 0;
  while (magnitude != 0) {
    digits[n++] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  }
  size_t len = 0;
  if (v < 0) buf[len++] = '-';
  while (n > 0) buf[len++] = digits[--n];
  return len;
}

void DrawBackground(Canvas& canvas) {
  canvas.SetBrushStyle(BrushMode::bsSolid);
  canvas.SetBrushColor(clSilver);
  canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
  canvas.SetPenColor(clGray);
  canvas.SetPenWidth(1);
  canvas.SetFontColor(clGray);
}

void DrawKmGrid(const KmTable& table, int32_t scale, Canvas& canvas, int32_t offset, bool countUp) {
  const int32_t W = canvas.Width();
  const Extended offsetE = offset;
  // Line i is drawn when the kilometre from i * 1000 to (i + 1) * 1000
  // metres, placed without the grid shift, overlaps the chart. The first
  // quotient is the first division by the scale of the whole redraw.
  const Extended firstEnd = Divide(1000.0L, static_cast<Extended>(scale));
  auto endsRightOfLeftEdge = [&](int32_t i) {
    const Extended q = i == 0 ? firstEnd : static_cast<Extended>((i + 1) * 1000) / scale;
    return q + offsetE > 0;
  };
  auto startsLeftOfRightEdge = [&](int32_t i) { return static_cast<Extended>(i * 1000) / scale + offsetE < W; };

  // Both tests are monotone in i (the quotients grow with i for a positive
  // scale and fall for a negative one), so the visible lines form one run:
  // find where it begins by bisection on the test that turns true, then draw
  // until the other one turns false. This gives exactly the lines that
  // testing each of the 5001 entries would give.
  const bool rising = scale > 0;
  auto enters = [&](int32_t i) { return rising ? endsRightOfLeftEdge(i) : startsLeftOfRightEdge(i); };
  auto stays = [&](int32_t i) { return rising ? startsLeftOfRightEdge(i) : endsRightOfLeftEdge(i); };
  int32_t lo = 0;
  int32_t hi = kKmPostCount;  // the first entry that enters lies in [lo, hi]
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (enters(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }

  const Extended shift = countUp ? -static_cast<Extended>(table.GridShift) : static_cast<Extended>(table.GridShift);
  KmLines lines(canvas);
  Gathering(lines, [&] {
    for (int32_t i = lo; i < kKmPostCount && stays(i); ++i) {
      const int64_t x = WrapAdd(offset, ChartRound(static_cast<Extended>(i * 1000) / scale + shift));
      lines.Add(Wrap32(x), table.KmPosts[static_cast<size_t>(i)]);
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
    if (i >= 5 && i % 2 == 1) canvas.TextOut(70, labelY, IntText((i - 5) / 2, text));
  }
}

void DrawTimeGrid(Canvas& canvas) {
  const int32_t W = canvas.Width();
  const int64_t H = canvas.Height();
  canvas.SetPenWidth(1);
  for (int i = 0; i <= 6; ++i) {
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
