#include "chart/RasterCanvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cwchar>
#include <limits>
#include <utility>

#include "chart/DigitFont.h"

namespace lenta {
namespace {

// Products of two 33-bit magnitudes, as the entry into a long line needs.
using Wide = __int128;

// floor(sqrt(v)) for 0 <= v < 2^62.
int64_t ISqrt(int64_t v) {
  auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// Paints `count` steps of a width-1 line from `at`: each step moves one
// pixel along the major axis, and one along the minor axis whenever the
// remainder, raised by 2b a step, reaches 2a.
inline void StepPixels(uint32_t* at, int64_t count, int64_t majorStep, int64_t minorStep, int64_t rem,
                       int64_t twoA, int64_t twoB, uint32_t pixel) {
  for (int64_t k = 0; k < count; ++k) {
    *at = pixel;
    at += majorStep;
    rem += twoB;
    if (rem >= twoA) {
      rem -= twoA;
      at += minorStep;
    }
  }
}

struct QuotRem {
  int64_t Quot;
  int64_t Rem;
};

// floor((p * q + r) / d) and the remainder, for p, q, r >= 0 and d > 0 whose
// quotient fits 64 bits; in 64-bit arithmetic when the numerator fits.
QuotRem DivMulAdd(int64_t p, int64_t q, int64_t r, int64_t d) {
  int64_t n = 0;
  if (!__builtin_mul_overflow(p, q, &n) && !__builtin_add_overflow(n, r, &n)) return {n / d, n % d};
  const Wide wide = Wide{p} * q + r;
  return {static_cast<int64_t>(wide / d), static_cast<int64_t>(wide % d)};
}

// Paints n pixels from p on; the C library's wide-character fill is the
// fastest 32-bit fill at hand (wchar_t is a 32-bit type here).
inline void FillPixels(uint32_t* p, int64_t n, uint32_t pixel) {
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  if (n <= 8) {
    for (int64_t i = 0; i < n; ++i) p[i] = pixel;
  } else {
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(pixel), static_cast<size_t>(n));
  }
}

// Paints n pixels from p on, `stride` apart.
inline void FillColumn(uint32_t* p, int64_t n, int64_t stride, uint32_t pixel) {
  for (; n >= 4; n -= 4, p += 4 * stride) {
    p[0] = pixel;
    p[stride] = pixel;
    p[2 * stride] = pixel;
    p[3 * stride] = pixel;
  }
  for (; n > 0; --n, p += stride) *p = pixel;
}

}  // namespace

RasterCanvas::RasterCanvas(Bitmap& bitmap) : bitmap_(bitmap) {}

void RasterCanvas::ChangePenWidth(int32_t width) {
  width = std::clamp(width, 1, kMaxPenWidth);
  if (width == penWidth_) return;
  penWidth_ = width;
  brushLo_ = width > 1 ? -(width / 2) : 0;
  brushHi_ = width - 1 + brushLo_;
  for (int32_t t = 0; t < width; ++t) brushInset_[t] = ComputeInset(t);
}

// Row j = lo + t holds the columns i with (2i - s)^2 <= w^2 - (2j - s)^2,
// s = lo + hi; the rightmost is floor((r + s) / 2) with r the integer root,
// and the row is symmetric about s / 2.
int32_t RasterCanvas::ComputeInset(int32_t t) const {
  const int64_t w = penWidth_;
  const int64_t s = brushLo_ + brushHi_;
  const int64_t v = 2 * (brushLo_ + t) - s;
  const int64_t r = ISqrt(w * w - v * v);
  const int64_t rightmost = (r + s) >= 0 ? (r + s) / 2 : -((-(r + s) + 1) / 2);
  return static_cast<int32_t>(brushHi_ - rightmost);
}

void RasterCanvas::RowSpan(int64_t x0, int64_t x1, int64_t y, uint32_t pixel) {
  if (y < 0 || y >= bitmap_.Height) return;
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, bitmap_.Width - 1);
  if (x0 > x1) return;
  FillPixels(bitmap_.Pixels.data() + y * bitmap_.Width + x0, x1 - x0 + 1, pixel);
}

void RasterCanvas::ColumnSpan(int64_t x, int64_t y0, int64_t y1, uint32_t pixel) {
  if (x < 0 || x >= bitmap_.Width) return;
  y0 = std::max<int64_t>(y0, 0);
  y1 = std::min<int64_t>(y1, bitmap_.Height - 1);
  if (y0 > y1) return;
  const int64_t stride = bitmap_.Width;
  FillColumn(bitmap_.Pixels.data() + y0 * stride + x, y1 - y0 + 1, stride, pixel);
}

void RasterCanvas::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (brushStyle_ != BrushMode::bsSolid) return;
  if (batch_ != nullptr) Flush();
  const uint32_t pixel = Opaque(brushColor_);
  const int64_t x0 = std::max<int64_t>(left, 0);
  const int64_t x1 = std::min<int64_t>(right, bitmap_.Width);
  const int64_t y0 = std::max<int64_t>(top, 0);
  const int64_t y1 = std::min<int64_t>(bottom, bitmap_.Height);
  if (x0 >= x1) return;
  for (int64_t y = y0; y < y1; ++y) {
    FillPixels(bitmap_.Pixels.data() + y * bitmap_.Width + x0, x1 - x0, pixel);
  }
}

void RasterCanvas::PaintBlock(int64_t x0, int64_t x1, int64_t y0, int64_t y1, uint32_t pixel) {
  if (batch_ != nullptr) Flush();
  y0 = std::max<int64_t>(y0, 0);
  y1 = std::min<int64_t>(y1, static_cast<int64_t>(bitmap_.Height) - 1);
  for (int64_t y = y0; y <= y1; ++y) RowSpan(x0, x1, y, pixel);
}

void RasterCanvas::BrushRun(bool xMajor, int64_t c0, int64_t c1, int64_t minor) {
  const uint32_t pixel = penPixel_;
  const int64_t lo = brushLo_;
  const int64_t hi = brushHi_;
  // Only the brush rows (columns) across the run that meet the bitmap.
  const int64_t across = xMajor ? bitmap_.Height : bitmap_.Width;
  const int64_t tFrom = std::max<int64_t>(0, -(minor + lo));
  const int64_t tTo = std::min<int64_t>(hi - lo, across - 1 - (minor + lo));
  for (int64_t t = tFrom; t <= tTo; ++t) {
    const int64_t inset = brushInset_[t];
    const int64_t from = c0 + lo + inset;
    const int64_t to = c1 + hi - inset;
    if (xMajor) {
      RowSpan(from, to, minor + lo + t, pixel);
    } else {
      ColumnSpan(minor + lo + t, from, to, pixel);
    }
  }
}

void RasterCanvas::InsideLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const int64_t dx = x1 - x0;
  const int64_t dy = y1 - y0;
  const int64_t width = bitmap_.Width;
  const uint32_t pixel = penPixel_;
  uint32_t* pixels = bitmap_.Pixels.data();
  if (dx == 0 && dy == 0) {
    if (penWidth_ > 1) BrushRun(true, x0, x0, y0);
    return;
  }
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int64_t a = std::abs(xMajor ? dx : dy);
  const int64_t b = std::abs(xMajor ? dy : dx);
  const int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
  if (penWidth_ > 2) {
    if (b == 0) {
      const int64_t major0 = xMajor ? x0 : y0;
      const int64_t major1 = xMajor ? x1 : y1;
      BrushRun(xMajor, std::min(major0, major1), std::max(major0, major1), xMajor ? y0 : x0);
      return;
    }
    WideLine({xMajor, xMajor ? x0 : y0, xMajor ? y0 : x0, majorSign, minorSign, a, a, 2 * a, 2 * b});
    return;
  }
  uint32_t* at = pixels + y0 * width + x0;
  if (b == 0) {
    // Width 1 leaves out the end point; width 2 covers one more row (or
    // column) up (or left) and the end point.
    if (penWidth_ == 1) {
      if (xMajor) {
        FillPixels(majorSign > 0 ? at : at - (a - 1), a, pixel);
      } else {
        FillColumn(majorSign > 0 ? at : at - (a - 1) * width, a, width, pixel);
      }
    } else if (xMajor) {
      uint32_t* from = (majorSign > 0 ? at : at - a) - 1;
      FillPixels(from, a + 2, pixel);
      FillPixels(from - width, a + 2, pixel);
    } else {
      uint32_t* from = (majorSign > 0 ? at : at - a * width) - width;
      FillColumn(from, a + 2, width, pixel);
      FillColumn(from - 1, a + 2, width, pixel);
    }
    return;
  }
  const int64_t majorStep = xMajor ? majorSign : majorSign * width;
  const int64_t minorStep = xMajor ? minorSign * width : minorSign;
  const int64_t twoA = 2 * a;
  const int64_t twoB = 2 * b;
  int64_t rem = a;
  if (penWidth_ == 1) {
    StepPixels(at, a, majorStep, minorStep, rem, twoA, twoB, pixel);
    return;
  }
  // The 2 x 2 brush of the chart's traces, stamped at each centre.
  for (int64_t k = 0; k <= a; ++k) {
    at[0] = pixel;
    at[-1] = pixel;
    at[-width] = pixel;
    at[-width - 1] = pixel;
    at += majorStep;
    rem += twoB;
    if (rem >= twoA) {
      rem -= twoA;
      at += minorStep;
    }
  }
}

void RasterCanvas::Line(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const bool wide = penWidth_ > 1;
  const int64_t lo = brushLo_;
  const int64_t hi = brushHi_;
  const int64_t width = bitmap_.Width;
  const int64_t height = bitmap_.Height;
  if (std::max(x0, x1) + hi < 0 || std::min(x0, x1) + lo >= width || std::max(y0, y1) + hi < 0 ||
      std::min(y0, y1) + lo >= height) {
    return;
  }
  const int64_t dx = x1 - x0;
  const int64_t dy = y1 - y0;
  if (!wide && dx == 0 && dy == 0) return;

  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int64_t major0 = xMajor ? x0 : y0;
  const int64_t minor0 = xMajor ? y0 : x0;
  const int64_t a = std::abs(xMajor ? dx : dy);
  const int64_t b = std::abs(xMajor ? dy : dx);
  const int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t majorSize = xMajor ? width : height;
  const int64_t minorSize = xMajor ? height : width;

  // A line that lies on the bitmap with its brush needs no clipping.
  const bool inside = std::min(x0, x1) + lo >= 0 && std::max(x0, x1) + hi < width && std::min(y0, y1) + lo >= 0 &&
                      std::max(y0, y1) + hi < height;
  int64_t kFrom = 0;
  int64_t kTo = wide ? a : a - 1;
  if (!inside) {
    // The centres whose brush can reach the bitmap: major coordinate in
    // [-hi, majorSize - 1 - lo], minor offset m(k) in [mLo, mHi].
    kFrom = majorSign > 0 ? -hi - major0 : major0 - (majorSize - 1 - lo);
    kTo = majorSign > 0 ? majorSize - 1 - lo - major0 : major0 + hi;
    kFrom = std::max<int64_t>(kFrom, 0);
    kTo = std::min<int64_t>(kTo, wide ? a : a - 1);
    const int64_t mLo = minorSign > 0 ? -hi - minor0 : minor0 - (minorSize - 1 - lo);
    const int64_t mHi = minorSign > 0 ? minorSize - 1 - lo - minor0 : minor0 + hi;
    if (mHi < 0 || mLo > b) return;
    if (b > 0) {
      // m(k) >= mLo  <=>  2kb >= a (2 mLo - 1);  m(k) <= mHi  <=>  2kb < a (2 mHi + 1).
      // With 0 < mLo <= b and 0 <= mHi < b both bounds stay within a + 1.
      if (mLo > 0) kFrom = std::max(kFrom, DivMulAdd(a, 2 * mLo - 1, 2 * b - 1, 2 * b).Quot);
      if (mHi < b) kTo = std::min(kTo, DivMulAdd(a, 2 * mHi + 1, 2 * b - 1, 2 * b).Quot - 1);
    }
    if (kFrom > kTo) return;
  }

  // The exact state at step kFrom: m = floor(n / 2a), rem = n mod 2a with
  // n = 2 kFrom b + a.
  const int64_t twoA = 2 * a;
  const int64_t twoB = 2 * b;
  int64_t m = 0;
  int64_t rem = 0;
  if (kFrom == 0) {
    rem = a;
  } else {
    const QuotRem entry = DivMulAdd(kFrom, twoB, a, twoA);
    m = entry.Quot;
    rem = entry.Rem;
  }
  int64_t major = major0 + majorSign * kFrom;
  int64_t minor = minor0 + minorSign * m;

  if (!wide) {
    const uint32_t pixel = penPixel_;
    if (b == 0) {
      const int64_t last = major0 + majorSign * kTo;
      if (xMajor) {
        RowSpan(std::min(major, last), std::max(major, last), minor, pixel);
      } else {
        ColumnSpan(minor, std::min(major, last), std::max(major, last), pixel);
      }
      return;
    }
    // Every step in [kFrom, kTo] lies on the bitmap.
    const int64_t majorStep = xMajor ? majorSign : majorSign * width;
    const int64_t minorStep = xMajor ? minorSign * width : minorSign;
    uint32_t* at = bitmap_.Pixels.data() + (xMajor ? minor * width + major : major * width + minor);
    StepPixels(at, kTo - kFrom + 1, majorStep, minorStep, rem, twoA, twoB, pixel);
    return;
  }

  if (b == 0) {
    BrushRun(xMajor, std::min(major, major0 + majorSign * kTo), std::max(major, major0 + majorSign * kTo), minor);
    return;
  }
  WideLine({xMajor, major, minor, majorSign, minorSign, kTo - kFrom, rem, twoA, twoB});
}

// The centres of a wide line come in runs that share their minor
// coordinate. Where the brush's rows are tabled, each line of pixels across
// the minor axis is painted once, as the union of the spans the last w runs
// give it (it is one span: neighbouring runs' spans meet, as no two
// neighbouring rows of the brush are inset by more than w - 1 together);
// wider brushes paint each run whole.
constexpr int32_t kUnionRuns = 64;

void RasterCanvas::WideLine(LineSteps line) {
  const bool xMajor = line.XMajor;
  int64_t major = line.Major;
  int64_t minor = line.Minor;
  const int64_t majorSign = line.MajorSign;
  const int64_t minorSign = line.MinorSign;
  int64_t rem = line.Rem;
  const int64_t twoA = line.TwoA;
  const int64_t twoB = line.TwoB;
  const int64_t lo = brushLo_;
  const int64_t hi = brushHi_;
  const int64_t minorSize = xMajor ? bitmap_.Height : bitmap_.Width;
  if (penWidth_ > kUnionRuns) {
    int64_t runStart = major;
    for (int64_t k = 0; k < line.Steps; ++k) {
      rem += twoB;
      if (rem >= twoA) {
        rem -= twoA;
        BrushRun(xMajor, std::min(runStart, major), std::max(runStart, major), minor);
        minor += minorSign;
        runStart = major + majorSign;
      }
      major += majorSign;
    }
    BrushRun(xMajor, std::min(runStart, major), std::max(runStart, major), minor);
    return;
  }
  struct UnionRun {
    int64_t From, To, Minor;
  };
  std::array<UnionRun, kUnionRuns> runs;
  const int32_t w = penWidth_;
  int32_t runCount = 0;  // at most w, the newest at runs[newest]
  int32_t newest = -1;
  const uint32_t pixel = penPixel_;
  // Paints line q across the minor axis from the runs that reach it.
  auto paintLine = [&](int64_t q) {
    if (q < 0 || q >= minorSize) return;
    int64_t from = std::numeric_limits<int64_t>::max();
    int64_t to = std::numeric_limits<int64_t>::min();
    for (int32_t i = 0; i < runCount; ++i) {
      const UnionRun& run = runs[i];
      const int64_t t = q - run.Minor - lo;
      if (t < 0 || t > hi - lo) continue;
      from = std::min(from, run.From + lo + brushInset_[t]);
      to = std::max(to, run.To + hi - brushInset_[t]);
    }
    if (xMajor) {
      RowSpan(from, to, q, pixel);
    } else {
      ColumnSpan(q, from, to, pixel);
    }
  };
  // A finished run completes the line on its far side from the runs to come.
  const int64_t completed = minorSign > 0 ? lo : hi;
  auto finishRun = [&](int64_t from, int64_t to, int64_t at) {
    newest = newest + 1 == w ? 0 : newest + 1;
    runs[newest] = {std::min(from, to), std::max(from, to), at};
    runCount = std::min(runCount + 1, w);
    paintLine(at + completed);
  };
  int64_t runStart = major;
  for (int64_t k = 0; k < line.Steps; ++k) {
    rem += twoB;
    if (rem >= twoA) {
      rem -= twoA;
      finishRun(runStart, major, minor);
      minor += minorSign;
      runStart = major + majorSign;
    }
    major += majorSign;
  }
  finishRun(runStart, major, minor);
  for (int64_t j = 1; j < w; ++j) paintLine(minor + completed + minorSign * j);
}

// With a pen wider than 1 a line paints the brush at every centre from one
// end to the other, both included, so the joined lines of a run that stay
// in one column (or one row) paint together exactly the brush at the
// centres from the lowest to the highest end: the one line between those.
// A stretch ends at any other line or move, so that each line it takes
// starts where the one before it ended.
// All lines of a run have the pen's colour, so painting such a stretch as
// that line when it ends, after lines that came later, leaves the same
// pixels. A trace at a large scale has many samples in one column, and a
// level held for many columns, so most of its lines join such a stretch.
void RasterCanvas::TraceTo(const TracePoint* points, size_t count) {
  int64_t x0 = penX_;
  int64_t y0 = penY_;
  bool joined = false;  // the pen is where a line of this run ended
  if (penWidth_ == 1) {
    for (size_t i = 0; i < count; ++i) {
      const TracePoint& p = points[i];
      const int64_t x = p.X;
      const int64_t y = p.Y;
      if (p.Line) {
        if (joined && x == x0 && y == y0) continue;
        Segment(x0, y0, x, y);
      }
      joined = p.Line;
      x0 = x;
      y0 = y;
    }
    penX_ = x0;
    penY_ = y0;
    return;
  }
  // The stretch not yet painted: centres lo .. hi of column `at` or of
  // row `at`.
  Stretch stretch = Stretch::None;
  int64_t at = 0;
  int64_t lo = 0;
  int64_t hi = 0;
  for (size_t i = 0; i < count; ++i) {
    const TracePoint& p = points[i];
    const int64_t x = p.X;
    const int64_t y = p.Y;
    if (!p.Line) {
      if (stretch != Stretch::None) PaintStretch(std::exchange(stretch, Stretch::None), at, lo, hi);
      joined = false;
      x0 = x;
      y0 = y;
      continue;
    }
    if (joined && x == x0 && y == y0) continue;
    if (std::max(x0, x) + brushHi_ < 0) {
      // Left of the bitmap, where a scrolled trace spends most of its lines.
      if (stretch != Stretch::None) PaintStretch(std::exchange(stretch, Stretch::None), at, lo, hi);
    } else if (x == x0 && stretch == Stretch::Column && at == x) {
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    } else if (y == y0 && stretch == Stretch::Row && at == y) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    } else {
      if (stretch != Stretch::None) PaintStretch(std::exchange(stretch, Stretch::None), at, lo, hi);
      if (x == x0) {
        stretch = Stretch::Column;
        at = x;
        lo = std::min(y0, y);
        hi = std::max(y0, y);
      } else if (y == y0) {
        stretch = Stretch::Row;
        at = y;
        lo = std::min(x0, x);
        hi = std::max(x0, x);
      } else {
        Segment(x0, y0, x, y);
      }
    }
    joined = true;
    x0 = x;
    y0 = y;
  }
  if (stretch != Stretch::None) PaintStretch(stretch, at, lo, hi);
  penX_ = x0;
  penY_ = y0;
}

void RasterCanvas::PaintStretch(Stretch stretch, int64_t at, int64_t lo, int64_t hi) {
  if (stretch == Stretch::Column) {
    Segment(at, lo, at, hi);
  } else {
    Segment(lo, at, hi, at);
  }
}

namespace {

// A rectangle of pixels gathered from bars: columns X0 .. X1 of rows
// Y0 .. Y1, in one colour; empty while X0 > X1.
struct BarRect {
  int64_t X0, X1, Y0, Y1;
  uint32_t Pixel;
};

constexpr BarRect kNoBlock{0, -1, 0, -1, 0};

bool Share(const BarRect& a, const BarRect& b) { return a.X0 <= b.X1 && b.X0 <= a.X1 && a.Y0 <= b.Y1 && b.Y0 <= a.Y1; }

// Whether `block` can join b into one rectangle: same colour and rows,
// meeting or touching.
bool Joins(const BarRect& block, const BarRect& b) {
  return b.Pixel == block.Pixel && b.Y0 == block.Y0 && b.Y1 == block.Y1 && block.X0 <= b.X1 + 1 &&
         b.X0 <= block.X1 + 1;
}

// The block that takes the next bars, with the columns over which it can
// grow without meeting another pending one.
struct HeldBar {
  BarRect Block;
  int64_t FreeFrom, FreeTo;

  // All blocks of one call span the same number of rows, so the bottom
  // row stands for both.
  // The column tests are that block.X0 lies in [FreeFrom, Block.X1 + 1]
  // and block.X1 in [Block.X0 - 1, FreeTo], each as one comparison of
  // differences modulo 2^64. The held block lies within its free columns,
  // so each interval's width is below 2^64; a free bound is the 64-bit
  // limit or within a step of a 32-bit column, so an end outside an
  // interval lies less than 2^33 beyond it and its difference wraps past
  // the width.
  bool Takes(const BarRect& block) const {
    const auto fromFree = static_cast<uint64_t>(block.X0) - static_cast<uint64_t>(FreeFrom);
    const auto toFree = static_cast<uint64_t>(FreeTo) - static_cast<uint64_t>(block.X1);
    return block.Pixel == Block.Pixel && block.Y1 == Block.Y1 &&
           fromFree <= static_cast<uint64_t>(Block.X1) + 1 - static_cast<uint64_t>(FreeFrom) &&
           toFree <= static_cast<uint64_t>(FreeTo) - static_cast<uint64_t>(Block.X0) + 1;
  }
  void Take(const BarRect& block) {
    Block.X0 = std::min(Block.X0, block.X0);
    Block.X1 = std::max(Block.X1, block.X1);
  }
};

}  // namespace

// The bars not yet painted are kept as rectangles that share no pixel, so
// they may be painted in any order and at any time. A new bar joins one of
// its colour and rows that it meets or touches, as long as it shares no
// pixel with the others; otherwise the ones it shares pixels with are
// painted first and it is kept on its own. The block that took the last
// bar is held apart, so that a run of bars in one row joins at the cost of
// a few comparisons each.
void RasterCanvas::DrawBars(const BarSpan* bars, size_t count, int32_t lines, int32_t gap) {
  if (penWidth_ != 2 || gap != 2 || lines < 1) {
    Canvas::DrawBars(bars, count, lines, gap);
    return;
  }
  constexpr int32_t kOthers = 8;
  std::array<BarRect, kOthers + 1> others;
  int32_t n = 0;
  auto paint = [this](const BarRect& b) {
    if (b.X0 <= b.X1) PaintBlock(b.X0, b.X1, b.Y0, b.Y1, b.Pixel);
  };
  auto paintOthers = [&] {
    for (int32_t k = 0; k < n; ++k) paint(others[k]);
    n = 0;
  };
  // The others that reach the rows of `block` lie wholly left or right of
  // it.
  auto hold = [&](const BarRect& block) {
    HeldBar held{block, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    for (int32_t q = 0; q < n; ++q) {
      const BarRect& other = others[q];
      if (other.Y1 < block.Y0 || other.Y0 > block.Y1) continue;
      if (other.X1 < block.X0) {
        held.FreeFrom = std::max(held.FreeFrom, other.X1 + 1);
      } else {
        held.FreeTo = std::min(held.FreeTo, other.X0 - 1);
      }
    }
    return held;
  };
  // A bar that the held block does not take: the held one joins the
  // others, and the bar goes to one of them or to a block of its own.
  auto settle = [&](const BarRect& current, const BarRect& block) {
    if (current.X0 <= current.X1) others[n++] = current;
    int32_t k = 0;
    while (k < n && !Joins(block, others[k])) ++k;
    if (k < n) {
      const BarRect candidate = others[k];
      others[k] = others[--n];
      HeldBar held = hold(candidate);
      if (held.Takes(block)) {
        held.Take(block);
        return held;
      }
      others[n++] = candidate;
    }
    for (k = n - 1; k >= 0; --k) {
      if (Share(block, others[k])) {
        paint(others[k]);
        others[k] = others[--n];
      }
    }
    if (n == kOthers) paintOthers();
    return hold(block);
  };
  // The lines of a bar at row y with the 2-pixel pen cover rows
  // y - 2 (lines - 1) - 1 .. y, unless the rows wrap on the way up.
  const int64_t rise = 2 * (int64_t{lines} - 1);
  uint32_t pixel = penPixel_;
  HeldBar held{kNoBlock, 0, -1};
  for (size_t i = 0; i < count; ++i) {
    const BarSpan& bar = bars[i];
    if (bar.SetsColor) pixel = Opaque(bar.Color);
    // A bar left of the bitmap paints nothing, and the pending blocks share
    // no pixel, so leaving it out changes neither what they paint nor what
    // their order could change.
    if (std::max(bar.X0, bar.X1) < 0) continue;
    const int64_t top = int64_t{bar.Y} - rise;
    const BarRect block{std::min(bar.X0, bar.X1) - int64_t{1}, std::max(bar.X0, bar.X1), top - 1, bar.Y, pixel};
    if (held.Takes(block)) [[likely]] {
      held.Take(block);
      continue;
    }
    if (top < std::numeric_limits<int32_t>::min()) [[unlikely]] {
      paint(held.Block);
      held = {kNoBlock, 0, -1};
      paintOthers();
      penPixel_ = pixel;
      for (int32_t j = 0; j < lines; ++j) {
        const auto y = static_cast<int32_t>(bar.Y - int64_t{2} * j);
        MoveTo(bar.X0, y);
        LineTo(bar.X1, y);
      }
      continue;
    }
    held = settle(held.Block, block);
  }
  paint(held.Block);
  paintOthers();
  // The pen as the last bar's last line leaves it.
  penPixel_ = pixel;
  if (count != 0) {
    penX_ = bars[count - 1].X1;
    penY_ = static_cast<int32_t>(bars[count - 1].Y - rise);
  }
}

// The batch's destructor takes its address off the canvas again, which the
// compiler, seeing the constructor inline, cannot tell.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
void RasterCanvas::DrawGridLines(const GridLine* lines, size_t count, int32_t y0, int32_t y1, int32_t labelY) {
  const ColumnBatch batch(*this);
  for (size_t i = 0; i < count; ++i) {
    const GridLine& line = lines[i];
    MoveTo(line.X, y0);
    LineTo(line.X, y1);
    TextOut(line.X, labelY, line.Label);
  }
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

RasterCanvas::ColumnBatch::ColumnBatch(RasterCanvas& canvas) : canvas_(canvas) {
  if (canvas_.batch_ == nullptr) {
    canvas_.batch_ = this;
    owner_ = true;
  }
}

RasterCanvas::ColumnBatch::~ColumnBatch() {
  if (!owner_) return;
  canvas_.Flush();
  canvas_.batch_ = nullptr;
}

void RasterCanvas::BatchedLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  ColumnBatch& batch = *batch_;
  if (penWidth_ != 1 || x0 != x1 || y0 == y1) {
    Flush();
    Line(x0, y0, x1, y1);
    return;
  }
  // The rows from y0 toward y1, y1 left out, on the bitmap.
  const int64_t from = std::max<int64_t>(y1 < y0 ? y1 + 1 : y0, 0);
  const int64_t to = std::min<int64_t>(y1 < y0 ? y0 : y1 - 1, bitmap_.Height - 1);
  if (x0 < 0 || x0 >= bitmap_.Width || from > to) return;
  if (batch.ops_ == ColumnBatch::kOps) Flush();
  batch.op_[batch.ops_++] = {from, to, static_cast<int32_t>(x0), penPixel_, 0, 0, 0, false, false};
}

void RasterCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (batch_ == nullptr) {
    TextNow(x, y, text, Opaque(fontColor_), Opaque(brushColor_), brushStyle_ == BrushMode::bsSolid);
    return;
  }
  ColumnBatch& batch = *batch_;
  if (batch.ops_ == ColumnBatch::kOps || batch.poolUsed_ + text.size() > ColumnBatch::kPool) Flush();
  // A text longer than the pool is painted at once, after what was gathered.
  if (text.size() > ColumnBatch::kPool) {
    TextNow(x, y, text, Opaque(fontColor_), Opaque(brushColor_), brushStyle_ == BrushMode::bsSolid);
    return;
  }
  text.copy(batch.pool_.data() + batch.poolUsed_, text.size());
  batch.op_[batch.ops_++] = {y,
                             int64_t{y} + kFontCellHeight - 1,
                             x,
                             Opaque(fontColor_),
                             Opaque(brushColor_),
                             batch.poolUsed_,
                             static_cast<uint16_t>(text.size()),
                             true,
                             brushStyle_ == BrushMode::bsSolid};
  batch.poolUsed_ += static_cast<uint32_t>(text.size());
}

// Paints the gathered calls. The rows that the gathered texts reach (the
// band from the first to the last of them) take every call, column and
// text, whole within the band and in the order of the calls. The other rows
// take only columns; there evenly spaced columns of one colour and row
// range, gathered one after another, paint together along the rows (as a
// span when they touch), the runs in the order of the calls. A column shares
// no pixel with the others of its run, and pixels of different rows are
// independent, so for every pixel the paints keep the order of the calls.
void RasterCanvas::Flush() {
  ColumnBatch& batch = *batch_;
  const int32_t ops = batch.ops_;
  batch.ops_ = 0;
  if (ops == 0) return;
  int64_t bandFrom = std::numeric_limits<int64_t>::max();
  int64_t bandTo = std::numeric_limits<int64_t>::min();
  int32_t runs = 0;
  for (int32_t i = 0; i < ops; ++i) {
    const ColumnBatch::ColumnOp& op = batch.op_[i];
    if (op.IsText) {
      bandFrom = std::min(bandFrom, op.Y0);
      bandTo = std::max(bandTo, op.Y1);
      continue;
    }
    ColumnBatch::ColumnRun* run = runs > 0 ? &batch.run_[runs - 1] : nullptr;
    if (run != nullptr && run->Pixel == op.Pixel && run->Y0 == op.Y0 && run->Y1 == op.Y1) {
      const int64_t gap = std::abs(int64_t{op.X} - run->X);
      if (run->X == run->X1 && gap > 0 && gap <= ColumnBatch::kMaxStep) {
        run->Step = static_cast<int32_t>(gap);
        run->X = std::min(run->X, op.X);
        run->X1 = std::max(run->X1, op.X);
        continue;
      }
      if (int64_t{op.X} == int64_t{run->X1} + run->Step) {
        run->X1 = op.X;
        continue;
      }
      if (int64_t{op.X} == int64_t{run->X} - run->Step) {
        run->X = op.X;
        continue;
      }
    }
    batch.run_[runs++] = {op.Y0, op.Y1, op.X, op.X, 1, op.Pixel};
  }
  const int64_t width = bitmap_.Width;
  uint32_t* pixels = bitmap_.Pixels.data();
  // Each run above and below the band: a single column down the bitmap, a
  // wider run along its rows.
  auto paint = [&](const ColumnBatch::ColumnRun& run, int64_t from, int64_t to) {
    if (from > to) return;
    if (run.X == run.X1) {
      FillColumn(pixels + from * width + run.X, to - from + 1, width, run.Pixel);
      return;
    }
    if (run.Step == 1) {
      const int64_t columns = int64_t{run.X1} - run.X + 1;
      for (int64_t row = from; row <= to; ++row) FillPixels(pixels + row * width + run.X, columns, run.Pixel);
      return;
    }
    for (int64_t row = from; row <= to; ++row) {
      uint32_t* line = pixels + row * width;
      for (int64_t x = run.X; x <= run.X1; x += run.Step) line[x] = run.Pixel;
    }
  };
  for (int32_t i = 0; i < runs; ++i) {
    const ColumnBatch::ColumnRun& run = batch.run_[i];
    if (bandFrom > bandTo) {
      paint(run, run.Y0, run.Y1);
    } else {
      paint(run, run.Y0, std::min(run.Y1, bandFrom - 1));
      paint(run, std::max(run.Y0, bandTo + 1), run.Y1);
    }
  }
  if (bandFrom <= bandTo) {
    for (int32_t i = 0; i < ops; ++i) {
      const ColumnBatch::ColumnOp& op = batch.op_[i];
      if (op.IsText) {
        TextNow(op.X, static_cast<int32_t>(op.Y0),
                std::string_view(batch.pool_.data() + op.TextAt, op.TextSize), op.Pixel, op.Paper, op.Solid);
        continue;
      }
      const int64_t from = std::max(op.Y0, bandFrom);
      const int64_t to = std::min(op.Y1, bandTo);
      if (from <= to) FillColumn(pixels + from * width + op.X, to - from + 1, width, op.Pixel);
    }
  }
  batch.poolUsed_ = 0;
}

void RasterCanvas::TextNow(int32_t x, int32_t y, std::string_view text, uint32_t ink, uint32_t paper,
                           bool solid) {
  // Each byte that is not a UTF-8 continuation byte begins a character.
  int64_t chars = 0;
  for (unsigned char c : text) chars += (c & 0xC0u) != 0x80u;
  const int64_t right = int64_t{x} + chars * kFontAdvance;
  const int64_t bottom = int64_t{y} + kFontCellHeight;
  if (right <= 0 || x >= bitmap_.Width || bottom <= 0 || y >= bitmap_.Height) return;
  const bool inside = x >= 0 && right <= bitmap_.Width && y >= 0 && bottom <= bitmap_.Height;
  uint32_t* pixels = bitmap_.Pixels.data();
  if (solid) {
    if (inside) {
      // The common case, a label wholly on the chart: each pixel of the cell
      // is written once, paper or ink, six to a glyph row.
      static_assert(kFontAdvance == 6);
      uint32_t* cell = pixels + int64_t{y} * bitmap_.Width + x;
      for (unsigned char c : text) {
        if ((c & 0xC0u) == 0x80u) continue;
        static constexpr GlyphRows kBlank{};
        const GlyphRows* glyph = c < 0x80u ? FindGlyph(c) : nullptr;
        const GlyphRows& rows = glyph != nullptr ? *glyph : kBlank;
        uint32_t* line = cell;
        for (int32_t row = 0; row < kFontCellHeight; ++row, line += bitmap_.Width) {
          const unsigned bits = rows[row];
          line[0] = (bits & 0x20u) != 0 ? ink : paper;
          line[1] = (bits & 0x10u) != 0 ? ink : paper;
          line[2] = (bits & 0x08u) != 0 ? ink : paper;
          line[3] = (bits & 0x04u) != 0 ? ink : paper;
          line[4] = (bits & 0x02u) != 0 ? ink : paper;
          line[5] = (bits & 0x01u) != 0 ? ink : paper;
        }
        cell += kFontAdvance;
      }
      return;
    }
    for (int64_t row = std::max<int64_t>(y, 0); row < std::min<int64_t>(bottom, bitmap_.Height); ++row) {
      RowSpan(x, right - 1, row, paper);
    }
  }
  int64_t left = x;
  for (unsigned char c : text) {
    if ((c & 0xC0u) == 0x80u) continue;
    const GlyphRows* glyph = c < 0x80u ? FindGlyph(c) : nullptr;
    if (glyph != nullptr && left + kFontAdvance > 0 && left < bitmap_.Width) {
      for (int32_t row = 0; row < kFontCellHeight; ++row) {
        const int64_t py = int64_t{y} + row;
        unsigned bits = (*glyph)[row];
        if (bits == 0 || py < 0 || py >= bitmap_.Height) continue;
        const int64_t start = py * bitmap_.Width + left;
        // Bit 5 - col is column col; visit the set bits only.
        while (bits != 0) {
          const int bit = static_cast<int>(std::bit_width(bits)) - 1;
          bits &= ~(1u << bit);
          const int64_t col = kFontAdvance - 1 - bit;
          if (inside || (left + col >= 0 && left + col < bitmap_.Width)) pixels[start + col] = ink;
        }
      }
    }
    left += kFontAdvance;
  }
}

}  // namespace lenta
