// Lines and brushes: the pen, clipped lines of any width, and the
// rectangles of FillRect and of merged bars.
#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/RasterCanvas.h"
#include "chart/raster/PixelFill.h"

namespace lenta {
namespace {

using raster::FillColumn;
using raster::FillPixels;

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
    StampBrush2(at, width, pixel);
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

}  // namespace lenta
