// The vector canvas: the shapes it hands its sink for the canvas calls, and
// whole charts written as PDF, rasterised back with pdftoppm and compared
// with the raster canvas's golden images.
#include "chart/VectorCanvas.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "chart/DigitFont.h"
#include "chart/ReDraw.h"
#include "export/OutputFile.h"
#include "export/PngFile.h"
#include "export/VectorFile.h"
#include "tests/chart/DevicePixels.h"
#include "tests/chart/ForwardingCanvas.h"
#include "tests/chart/SyntheticRun.h"
#include "tests/data/TempDir.h"
#include "tests/export/PopplerTools.h"

namespace lenta::test {
namespace {

// Keeps what a canvas hands it.
struct SinkLog : VectorSink {
  struct Stroke {
    VectorPath Path;
    double Width;
    StrokeEnds Ends;
    RgbColor Color;
  };
  struct Fill {
    std::vector<VectorBox> Boxes;
    RgbColor Color;
  };
  std::vector<Stroke> Strokes;
  std::vector<Fill> Fills;
  std::vector<char> Order;  // 'S' and 'F' as they came

  void BeginChart(const ChartPlacement&, int32_t, int32_t) override {}
  void EndChart() override {}
  void FillBoxes(const std::vector<VectorBox>& boxes, RgbColor color) override {
    Fills.push_back({boxes, color});
    Order.push_back('F');
  }
  void StrokePath(const VectorPath& path, double width, StrokeEnds ends, RgbColor color) override {
    Strokes.push_back({path, width, ends, color});
    Order.push_back('S');
  }
  void PageText(double, double, double, std::string_view, RgbColor) override {}
};

struct LineCase {
  const char* name;
  int32_t width;
  int32_t x0, y0, x1, y1;
  // The stroke's ends; none when nothing is drawn.
  std::vector<VectorPoint> points;
};

// Width 1 runs along the pixels' centres, drawn back half a pixel along the
// major axis, so that the raster's pixels 0 .. a - 1 are covered; a wider
// pen is centred on the pixel's corner (even) or centre (odd).
const LineCase kLines[] = {
    {"Horizontal1", 1, 2, 5, 9, 5, {{2, 5.5}, {9, 5.5}}},
    {"HorizontalBack1", 1, 9, 5, 2, 5, {{10, 5.5}, {3, 5.5}}},
    {"Vertical1", 1, 4, 0, 4, 10, {{4.5, 0}, {4.5, 10}}},
    {"Diagonal1", 1, 0, 0, 4, 2, {{0, 0.25}, {4, 2.25}}},
    {"Point1", 1, 3, 3, 3, 3, {}},
    {"Horizontal2", 2, 2, 5, 9, 5, {{2, 5}, {9, 5}}},
    {"Point4", 4, 3, 3, 3, 3, {{3, 3}, {3, 3}}},
    {"Odd3", 3, 1, 1, 6, 8, {{1.5, 1.5}, {6.5, 8.5}}},
    {"Even4", 4, 1, 1, 6, 1, {{1, 1}, {6, 1}}},
    {"FarOff", 2, -100000, 5000, -90000, 6000, {}},
};

class VectorCanvasLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(VectorCanvasLine, StrokesTheRasterLinesPixels) {
  const LineCase& c = GetParam();
  SinkLog sink;
  VectorCanvas canvas(sink, 100, 100);
  canvas.SetPenColor(clRed);
  canvas.SetPenWidth(c.width);
  canvas.MoveTo(c.x0, c.y0);
  canvas.LineTo(c.x1, c.y1);
  canvas.Finish();
  if (c.points.empty()) {
    EXPECT_TRUE(sink.Strokes.empty());
    return;
  }
  ASSERT_EQ(sink.Strokes.size(), 1u);
  const SinkLog::Stroke& s = sink.Strokes[0];
  EXPECT_EQ(s.Width, c.width);
  EXPECT_EQ(s.Ends, c.width == 1 ? StrokeEnds::Butt : c.width <= 3 ? StrokeEnds::Square : StrokeEnds::Round);
  EXPECT_EQ(s.Color, clRed);
  ASSERT_EQ(s.Path.Points.size(), c.points.size());
  for (size_t i = 0; i < c.points.size(); ++i) {
    EXPECT_DOUBLE_EQ(s.Path.Points[i].X, c.points[i].X) << i;
    EXPECT_DOUBLE_EQ(s.Path.Points[i].Y, c.points[i].Y) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, VectorCanvasLine, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VectorCanvas, JoinsOnePensLinesAndKeepsTheOrderOfColours) {
  SinkLog sink;
  VectorCanvas canvas(sink, 100, 100);
  canvas.SetPenWidth(2);
  canvas.MoveTo(0, 0);
  canvas.LineTo(10, 10);
  canvas.LineTo(20, 0);  // continues the polyline
  canvas.MoveTo(30, 0);
  canvas.LineTo(40, 0);  // a polyline of its own
  canvas.SetBrushColor(clYellow);
  canvas.FillRect(5, 5, 15, 15);  // over the lines: they go first
  canvas.SetPenColor(clGreen);
  canvas.LineTo(50, 0);
  canvas.Finish();
  ASSERT_EQ(sink.Order, (std::vector<char>{'S', 'F', 'S'}));
  EXPECT_EQ(sink.Strokes[0].Path.Starts, (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(sink.Strokes[0].Path.Points.size(), 5u);
  EXPECT_EQ(sink.Strokes[1].Color, clGreen);
}

TEST(VectorCanvas, ASquareBrushOfNoLengthIsABox) {
  SinkLog sink;
  VectorCanvas canvas(sink, 100, 100);
  canvas.SetPenColor(clYellow);
  canvas.SetPenWidth(2);
  canvas.MoveTo(7, 9);
  canvas.LineTo(7, 9);
  canvas.SetPenWidth(3);
  canvas.LineTo(7, 9);
  canvas.Finish();
  ASSERT_EQ(sink.Order, (std::vector<char>{'F', 'F'}));
  const VectorBox two = sink.Fills[0].Boxes.at(0);
  const VectorBox three = sink.Fills[1].Boxes.at(0);
  EXPECT_EQ(sink.Fills[0].Color, clYellow);
  EXPECT_EQ((std::vector<double>{two.Left, two.Top, two.Right, two.Bottom}), (std::vector<double>{6, 8, 8, 10}));
  EXPECT_EQ((std::vector<double>{three.Left, three.Top, three.Right, three.Bottom}),
            (std::vector<double>{6, 8, 9, 11}));
}

TEST(VectorCanvas, TextIsTheGlyphCellPixelForPixel) {
  SinkLog sink;
  VectorCanvas canvas(sink, 100, 100);
  canvas.SetBrushColor(clSilver);
  canvas.SetFontColor(clRed);
  canvas.TextOut(10, 20, "1");
  canvas.SetBrushStyle(BrushMode::bsClear);
  canvas.TextOut(-2, 0, "1");  // clipped at the left edge, no cell
  canvas.Finish();
  ASSERT_EQ(sink.Fills.size(), 3u);
  EXPECT_EQ(sink.Fills[0].Color, clSilver);
  ASSERT_EQ(sink.Fills[0].Boxes.size(), 1u);
  const VectorBox cell = sink.Fills[0].Boxes[0];
  EXPECT_EQ(cell.Left, 10);
  EXPECT_EQ(cell.Top, 20);
  EXPECT_EQ(cell.Right, 10 + kFontAdvance);
  EXPECT_EQ(cell.Bottom, 20 + kFontCellHeight);
  // The ink of "1" in boxes of whole pixels, as many pixels as the glyph.
  const GlyphRows* glyph = FindGlyph('1');
  int expectedInk = 0;
  for (uint8_t row : *glyph) expectedInk += __builtin_popcount(row);
  double ink = 0;
  for (const VectorBox& b : sink.Fills[1].Boxes) ink += (b.Right - b.Left) * (b.Bottom - b.Top);
  EXPECT_EQ(sink.Fills[1].Color, clRed);
  EXPECT_EQ(ink, expectedInk);
  for (const VectorBox& b : sink.Fills[2].Boxes) EXPECT_GE(b.Left, 0);
}

// A chart of width x height pixels drawn on the vector canvas, directly or
// through its plain calls, as a device of pixelWidth x pixelHeight device
// pixels a chart pixel shows it, edges unblended.
Bitmap Rasterised(int32_t width, int32_t height, double pixelWidth, double pixelHeight, bool plain,
                  const std::function<void(Canvas&)>& draw) {
  const auto w = static_cast<int32_t>(std::ceil(width * pixelWidth));
  const auto h = static_cast<int32_t>(std::ceil(height * pixelHeight));
  return RasteriseVector(w, h, false, [&](VectorSink& sink) {
    sink.BeginChart({0, 0, pixelWidth, pixelHeight}, width, height);
    VectorCanvas canvas(sink, width, height);
    ForwardingCanvas calls(canvas);
    draw(plain ? static_cast<Canvas&>(calls) : static_cast<Canvas&>(canvas));
    canvas.Finish();
    sink.EndChart();
  });
}

// Runs of trace points and bars as the chart's stages give them and worse:
// many points to a column, points repeated, steps of one row and of many,
// moves, points beyond the chart; bars of no length, overlapping, in a few
// colours and rows. Drawn with each pen directly and through the plain
// calls, then a line on from where the run left the pen.
TEST(VectorCanvas, ReducedTracesAndBarsRasteriseAsTheirPlainCalls) {
  constexpr int32_t kWidth = 24, kHeight = 30;
  const struct {
    double PixelWidth, PixelHeight;
  } devices[] = {{kPageColumnPx, kPageRowPx}, {3, 3}, {1, 1}};
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    auto below = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    std::vector<TracePoint> points;
    int32_t x = below(4) - 2, y = below(kHeight);
    while (x < kWidth + 2) {
      const int32_t kind = below(20);
      if (kind == 0) y = below(kHeight + 8) - 4;                 // a jump
      else if (kind < 12) y = std::clamp(y + below(5) - 2, -3, kHeight + 2);
      if (below(3) == 0) x += 1 + below(2) * below(3);          // on to another column
      points.push_back({x, y, below(25) != 0});
    }
    std::vector<BarSpan> bars;
    constexpr RgbColor kBarColors[] = {clRed, clYellow, clGreen};
    for (int32_t b = 0, bx = -1; bx < kWidth + 1; ++b) {
      const int32_t step = below(4) == 0 ? 1 : 0;
      const int32_t row = 12 + 6 * below(2) + (below(15) == 0 ? 1 : 0);
      bars.push_back({bx, bx + step - (below(20) == 0 ? 3 : 0), row, kBarColors[below(8) == 0 ? below(3) : 0],
                      below(3) != 0});
      bx += step;
    }
    for (int32_t pen : {1, 2, 3, 5}) {
      auto draw = [&](Canvas& canvas) {
        canvas.SetPenWidth(pen);
        canvas.SetPenColor(clBlack);
        canvas.MoveTo(points[0].X, points[0].Y);
        canvas.TraceTo(points.data() + 1, points.size() - 1);
        canvas.SetPenColor(clGray);
        canvas.LineTo(kWidth / 2, 0);
        canvas.DrawBars(bars.data(), bars.size(), 3, 2);
        canvas.LineTo(0, kHeight / 2);
      };
      for (const auto& d : devices) {
        const Bitmap plain = Rasterised(kWidth, kHeight, d.PixelWidth, d.PixelHeight, true, draw);
        const Bitmap reduced = Rasterised(kWidth, kHeight, d.PixelWidth, d.PixelHeight, false, draw);
        ASSERT_EQ(DifferingPixels(plain, reduced), 0)
            << "seed " << seed << ", pen " << pen << ", device pixels " << d.PixelWidth << " x " << d.PixelHeight;
      }
    }
  }
}

// The labels' ink, its runs joined down the rows, rasterises as the glyphs'
// pixels each a box of its own; the stem of "1" is one box.
TEST(VectorCanvas, TextInkRasterisesAsItsGlyphsPixels) {
  const std::string text = "10.5 км -2,75";
  constexpr int32_t kWidth = 90, kHeight = 16, kX = 2, kY = 3;
  const auto w = static_cast<int32_t>(std::ceil(kWidth * kPageColumnPx));
  const auto h = static_cast<int32_t>(std::ceil(kHeight * kPageRowPx));
  const ChartPlacement page{0, 0, kPageColumnPx, kPageRowPx};
  const Bitmap drawn = RasteriseVector(w, h, false, [&](VectorSink& sink) {
    sink.BeginChart(page, kWidth, kHeight);
    VectorCanvas canvas(sink, kWidth, kHeight);
    canvas.SetBrushStyle(BrushMode::bsClear);
    canvas.TextOut(kX, kY, text);
    canvas.Finish();
    sink.EndChart();
  });
  const Bitmap pixels = RasteriseVector(w, h, false, [&](VectorSink& sink) {
    sink.BeginChart(page, kWidth, kHeight);
    std::vector<VectorBox> ink;
    int32_t left = kX;
    for (unsigned char c : text) {
      if ((c & 0xC0u) == 0x80u) continue;
      if (const GlyphRows* glyph = c < 0x80u ? FindGlyph(c) : nullptr) {
        for (int32_t row = 0; row < kFontCellHeight; ++row) {
          for (int32_t col = 0; col < kFontAdvance; ++col) {
            if (((*glyph)[row] & (0x20u >> col)) != 0)
              ink.push_back({double(left + col), double(kY + row), double(left + col + 1), double(kY + row + 1)});
          }
        }
      }
      left += kFontAdvance;
    }
    sink.FillBoxes(ink, clWindowText);
    sink.EndChart();
  });
  EXPECT_EQ(DifferingPixels(drawn, pixels), 0);

  SinkLog sink;
  VectorCanvas canvas(sink, kWidth, kHeight);
  canvas.SetBrushStyle(BrushMode::bsClear);
  canvas.TextOut(0, 0, "1");
  canvas.Finish();
  int32_t inkedRows = 0;
  for (uint8_t row : *FindGlyph('1')) inkedRows += row != 0;
  ASSERT_EQ(sink.Fills.size(), 1u);
  EXPECT_LT(sink.Fills[0].Boxes.size(), static_cast<size_t>(inkedRows));
}

TEST(VectorCanvas, ATraceOfManyPointsToAColumnKeepsAFewOfThem) {
  SinkLog sink;
  VectorCanvas canvas(sink, 100, 100);
  canvas.SetPenWidth(2);
  std::vector<TracePoint> points;
  for (int32_t i = 0; i < 1000; ++i) points.push_back({i / 100, 40 + (i * 7919) % 13, true});
  canvas.TraceTo(points.data(), points.size());
  canvas.Finish();
  size_t kept = 0;
  for (const SinkLog::Stroke& s : sink.Strokes) kept += s.Path.Points.size();
  EXPECT_LE(kept, 10u * 5);
}

// Whole charts of a long run drawn as a page at 1 mm per km draws them: many
// samples to a column.
TEST(VectorCanvas, AChartRasterisesAsItsPlainCallsAtSixHundredDpi) {
  const lenta::Run run = SyntheticRun(20000);
  for (const bool realTape : {false, true}) {
    View view = StartView();
    view.Scale = 250;
    KmInit(view, view.Scale, "0", true);
    auto draw = [&](Canvas& canvas) { ReDraw(run, view, canvas, {.Scale = 250, .RealTape = realTape}, -20); };
    const Bitmap plain = Rasterised(120, 601, kPageColumnPx, kPageRowPx, true, draw);
    const Bitmap reduced = Rasterised(120, 601, kPageColumnPx, kPageRowPx, false, draw);
    EXPECT_EQ(DifferingPixels(plain, reduced), 0) << (realTape ? "real tape" : "chart");
  }
}

// The golden views of the raster canvas, written as PDF through the vector
// canvas and rasterised at one pixel per point.
struct GoldenView {
  const char* name;
  int32_t samples;
  const char* startKm;
  ViewSettings view;
  int32_t offset;
};

const GoldenView kGoldenViews[] = {
    {"default-view", 2000, "0", {}, 0},
    {"real-tape-down", 2000, "12.5", {.RealTape = true, .CountUp = false}, -200},
    {"scale-1000", 18000, "0", {.Scale = 1000}, 0},
};

void PrintTo(const GoldenView& view, std::ostream* os) { *os << view.name; }
void PrintTo(const LineCase& line, std::ostream* os) { *os << line.name; }

class VectorCanvasGolden : public ::testing::TestWithParam<GoldenView> {};

TEST_P(VectorCanvasGolden, RasterisedPdfMatchesTheGoldenImageUpToEdges) {
  const GoldenView& g = GetParam();
  const lenta::Run run = SyntheticRun(g.samples);
  View view = StartView();
  KmInit(view, view.Scale, g.startKm, g.view.CountUp);
  lenta::testing::TempDir dir;
  const std::string pdf = (dir.Path() / "view.pdf").string();
  {
    OutputFile out(pdf);
    WriteChart(
        PictureFormat::Pdf, 985, 601, [&](Canvas& canvas) { ReDraw(run, view, canvas, g.view, g.offset); }, out);
  }
  const Bitmap golden = ReadPng(std::string(LENTA_SOURCE_DIR) + "/tests/golden/" + g.name + ".png");
  const Bitmap raster = RasterisePage(pdf, 1, 72, (dir.Path() / "page").string());
  ASSERT_EQ(raster.Width, 985) << "pdftoppm (poppler-utils) is needed";
  ASSERT_EQ(raster.Height, 601);
  // Thresholded: a pixel the vector picture paints differently from the
  // raster canvas lies on an edge of the raster picture.
  int64_t differing = 0;
  for (size_t i = 0; i < golden.Pixels.size(); ++i) differing += (golden.Pixels[i] | 0xFF000000u) != raster.Pixels[i];
  // Two pixels of reach take in the corners where the raster's square
  // brush of width 2 steps a row and the vector pen's round join does not.
  EXPECT_EQ(PixelsBeyondEdges(golden, raster, 24, 2), 0) << g.name;
  EXPECT_LT(differing, static_cast<int64_t>(golden.Pixels.size()) / 20) << g.name;
}

INSTANTIATE_TEST_SUITE_P(Views, VectorCanvasGolden, ::testing::ValuesIn(kGoldenViews),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

}  // namespace
}  // namespace lenta::test
