// ReDraw on an arbitrary small run and view, all taken from the input:
// samples with extreme values, any scale text, offset, grid shift and
// kilometre table, both modes and directions, images from 1 x 1 to 64 x 64
// and strips a few pixels across of the window's height or width. The
// chart either paints a picture in the system's colours or stops with one
// of its arithmetic messages, and gives the scale it read; it never writes
// outside the bitmap (ASan watches the pixel vector). Each input is kept
// cheap: few pixels, few kilometre lines in view, and the kilometre tables
// made once.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "chart/Bitmap.h"
#include "chart/Colors.h"
#include "chart/RasterCanvas.h"
#include "chart/ReDraw.h"
#include "chart/View.h"
#include "data/Arith.h"
#include "data/Error.h"
#include "data/NumberReading.h"
#include "data/Run.h"
#include "scale/KmInit.h"

namespace {

using lenta::Error;
using lenta::ErrorKind;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_redraw: %s\n", what);
  std::abort();
}

constexpr float kInf = std::numeric_limits<float>::infinity();
// The most pixels across a strip of the window's height or width.
constexpr int32_t kStripWidth = 4;

float PickFloat(FuzzedDataProvider& in) {
  static constexpr std::array<float, 22> kEdges = {
      0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 12.5f, 25.0f, 1000.0f, 4000.0f, 5400.0f, 1e9f, 3e9f,
      -3e9f, 1e30f, -1e30f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
      std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(), kInf, -kInf,
      std::numeric_limits<float>::quiet_NaN()};
  if (in.ConsumeBool()) return in.PickValueInArray(kEdges);
  const uint32_t bits = in.ConsumeIntegral<uint32_t>();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

uint16_t PickU16(FuzzedDataProvider& in) {
  static constexpr std::array<uint16_t, 12> kEdges = {0, 1, 2, 3, 5, 6, 7, 8, 59, 60, 32768, 65535};
  return in.ConsumeBool() ? in.PickValueInArray(kEdges) : in.ConsumeIntegral<uint16_t>();
}

int32_t PickOffset(FuzzedDataProvider& in) {
  static constexpr std::array<int32_t, 8> kEdges = {0, -10, 10, -1000, INT32_MIN, INT32_MAX, INT32_MIN + 1, -65536};
  return in.ConsumeBool() ? in.PickValueInArray(kEdges) : in.ConsumeIntegral<int32_t>();
}

std::string PickScaleText(FuzzedDataProvider& in) {
  static constexpr std::array<const char*, 14> kEdges = {"25", "0", "1", "-1", "16", "1000", "2147483647",
                                                        "-2147483648", "$7FFFFFFF", "$80000000", "", "abc",
                                                        "1999", "-25"};
  return in.ConsumeBool() ? std::string(in.PickValueInArray(kEdges)) : in.ConsumeRandomLengthString(16);
}

// The kilometre grid draws a line and a label for each kilometre that falls
// on the image: about width * |scale| / 1000 of them, and all 5001 in one
// column at a scale of millions of metres per pixel. That is the one part
// of a redraw whose work grows with its parameters, so inputs that would
// draw more than this many lines are left out (the chart's own tests cover a
// crowded grid); every scale is still tried with the grid out of view.
constexpr int64_t kMaxGridLines = 32;

// At least the number of kilometre lines that ReDraw draws on an image
// `width` pixels wide: line i lies offset + i * 1000 / scale pixels from
// the left edge and is drawn when its kilometre overlaps the image.
int64_t GridLinesInView(int32_t scale, int32_t offset, int32_t width) {
  if (scale == 0) return 0;  // the chart stops at its first division
  const long double step = 1000.0L / scale;
  const long double left = -1.0L - std::fabs(step) - offset;
  const long double right = static_cast<long double>(width) + 1 - offset;
  long double first = (step > 0 ? left : right) / step;
  long double last = (step > 0 ? right : left) / step;
  first = std::max(first, 0.0L);
  last = std::min(last, static_cast<long double>(lenta::kKmPostCount - 1));
  if (last < first) return 0;
  return static_cast<int64_t>(last - first) + 2;
}

// KmInit fills all 5001 entries of the table, which costs more than most
// redraws here. Its result depends only on the start kilometre that it
// reads from the text (as a single), the direction and the scale, so the
// tables it has made are kept and used again.
void FillKmTable(lenta::View& grid, const std::string& startText, bool countUp) {
  struct Table {
    bool made = false;  // false: KmInit failed and leaves the table as it was
    float gridShift = 0;
    std::array<float, lenta::kKmPostCount> posts{};
  };
  constexpr size_t kMaxTables = 512;
  // The start's bits, or none when the text gives no single value.
  std::optional<uint32_t> start;
  try {
    const float value = lenta::ToSingle(lenta::LenientReal(startText));
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    start = bits;
  } catch (const Error&) {
  }
  static std::map<std::tuple<std::optional<uint32_t>, bool, int32_t>, Table> tables;
  const auto key = std::make_tuple(start, countUp, grid.Scale);
  auto found = tables.find(key);
  if (found == tables.end()) {
    if (tables.size() >= kMaxTables) tables.clear();
    Table table;
    lenta::KmTable scratch;
    try {
      lenta::KmInit(scratch, grid.Scale, startText, countUp);
      table = {true, scratch.GridShift, scratch.KmPosts};
    } catch (const Error&) {
    }
    found = tables.emplace(key, table).first;
  }
  if (found->second.made) {
    grid.GridShift = found->second.gridShift;
    grid.KmPosts = found->second.posts;
  }
}

bool IsChartColour(uint32_t pixel) {
  static constexpr std::array<lenta::RgbColor, 7> kColours = {lenta::clBlack, lenta::clWhite, lenta::clSilver,
                                                           lenta::clGray, lenta::clRed, lenta::clYellow,
                                                           lenta::clGreen};
  for (lenta::RgbColor c : kColours)
    if (pixel == (0xFF000000u | c)) return true;
  return false;
}

bool IsChartMessage(const Error& e) {
  switch (e.Kind()) {
    case ErrorKind::FloatDivideByZero:
      return std::string_view(e.what()) == "Floating point division by zero";
    case ErrorKind::FloatInvalid:
      return std::string_view(e.what()) == "Invalid floating point operation";
    case ErrorKind::FloatOverflow:
      return std::string_view(e.what()) == "Floating point overflow";
    case ErrorKind::IntDivideByZero:
      return std::string_view(e.what()) == "Division by zero";
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  lenta::Run run;
  lenta::View grid;
  grid.Scale = lenta::kStartScale;

  const int samples = in.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < samples; ++i) {
    lenta::TSample s;
    s.Speed = PickFloat(in);
    s.Distance = PickFloat(in);
    s.AuxValue = PickFloat(in);
    s.IndicationCode = PickU16(in);
    s.StepValue = PickU16(in);
    s.Minutes = PickU16(in);
    s.Seconds = PickU16(in);
    run.Samples.push_back(s);
  }
  // Before any load SampleCount is 0; after one it counts the origin record.
  run.SampleCount = (samples == 0 && in.ConsumeBool()) ? 0 : samples + 1;

  if (in.ConsumeBool()) {
    grid.Scale = lenta::LenientInt(PickScaleText(in));
    const std::string start = in.ConsumeRandomLengthString(12);
    FillKmTable(grid, start, in.ConsumeBool());
  } else {
    const float first = PickFloat(in);
    const float step = PickFloat(in);
    for (int i = 0; i < lenta::kKmPostCount; ++i) grid.KmPosts[i] = i % 2 ? step : first + static_cast<float>(i);
  }
  if (in.ConsumeBool()) grid.GridShift = PickFloat(in);

  lenta::ViewSettings view;
  view.Scale = lenta::ReadScale(PickScaleText(in));
  view.RealTape = in.ConsumeBool();
  view.CountUp = in.ConsumeBool();
  const int32_t offset = PickOffset(in);
  // Small images, and strips a few pixels across of the window's own
  // height or width, so that the rows and columns of its layout are on the
  // bitmap too. Few pixels keep each input cheap.
  int32_t width = in.ConsumeIntegralInRange(1, 64);
  int32_t height = in.ConsumeIntegralInRange(1, 64);
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 1:
      height = in.ConsumeIntegralInRange(595, 605);
      width = std::min(width, kStripWidth);
      break;
    case 2:
      width = in.ConsumeIntegralInRange(980, 990);
      height = std::min(height, kStripWidth);
      break;
    default:
      break;
  }

  if (GridLinesInView(view.Scale, offset, width) > kMaxGridLines) return -1;

  lenta::Bitmap bitmap(width, height);
  lenta::RasterCanvas canvas(bitmap);
  try {
    lenta::ReDraw(run, grid, canvas, view, offset);
  } catch (const Error& e) {
    if (!IsChartMessage(e)) Fail("the chart fails with a message the system does not have");
  }
  if (bitmap.Width != width || bitmap.Height != height ||
      bitmap.Pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    Fail("the bitmap changed its size");
  for (uint32_t p : bitmap.Pixels)
    if (!IsChartColour(p)) Fail("a pixel holds a colour the chart does not use");
  return 0;
}
