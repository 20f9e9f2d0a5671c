/*
 * Draws on small in-memory bitmaps through the raster canvas and checks what was painted, mostly
 * pixel by pixel. The line tests make two pictures on the same paper with the same ink, one by the
 * canvas and one by hand or by the reference line, and compare them as rows of characters, so that
 * a failure prints a readable picture. The clipping tests repeat this with ends as far out as 32
 * bits reach. The fill and text tests work out the expected colour of a pixel from the rectangle
 * or from the font's bit rows.
 */
#include "chart/RasterCanvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "chart/DigitFont.h"
#include "tests/chart/ReferenceLine.h"

namespace lenta {
namespace {

// Differs from the black and white of the default tools and from the red ink, so a pixel nobody
// painted can be told from one painted by mistake.
constexpr uint32_t kPaper = 0xFF123456u;
// A painted pixel is the tool's colour with the top byte set to 0xFF. Expected values need the
// same OR before they are compared with the bitmap.
constexpr uint32_t kInk = 0xFF000000u | clRed;
// A line from kMin to kMax is 2^32 - 1 long, more than 32 bits hold signed, so these ends test the
// width of the arithmetic as well as the clipping.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// The bitmap as rows of '#' (kInk) and '.' (anything else).
std::vector<std::string> Art(const Bitmap& bitmap) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < bitmap.Height; ++y) {
    std::string row;
    for (int32_t x = 0; x < bitmap.Width; ++x) row += bitmap.At(x, y) == kInk ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The end point is not a painted pixel at width 1, and the width is passed on unchecked so that
// zero and negative widths can be tested too. The bitmap is declared before the canvas that draws
// into it and so outlives it.
Bitmap DrawLine(int32_t size, int32_t width, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Bitmap bitmap(size, size, kPaper);
  RasterCanvas canvas(bitmap);
  canvas.SetPenColor(clRed);
  canvas.SetPenWidth(width);
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
  return bitmap;
}

// Counterpart of DrawLine with the same paper and ink. The inner call passes a Bitmap first and so
// reaches the function of ReferenceLine.h, not this one. Coordinates are 64-bit, which leaves room
// for the differences of extreme ends.
Bitmap ReferenceLine(int32_t size, int32_t width, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  Bitmap bitmap(size, size, kPaper);
  ReferenceLine(bitmap, kInk, width, x0, y0, x1, y1);
  return bitmap;
}

// One line on an 8 x 8 bitmap. The art must have eight rows of eight characters, since it is
// compared whole with what Art returns.
struct LineCase {
  const char* name;
  int32_t width;
  int32_t x0, y0, x1, y1;
  std::vector<std::string> art;
};

class RasterLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(RasterLine, PaintsExactlyThesePixels) {
  const LineCase& c = GetParam();
  EXPECT_EQ(Art(DrawLine(8, c.width, c.x0, c.y0, c.x1, c.y1)), c.art);
}

// Width 1 leaves out the end point, but a wider brush is stamped there too: width 2 from x = 2 to
// 5 paints columns 1 to 5. Even brushes reach one pixel further left and up than right and down,
// so width 4 at 3 covers 1 to 4. Positions round to the nearest row: from (0, 0) to (6, 2), x = 1
// is at 1/3 and stays in row 0, while x = 2 is at 2/3 and goes to row 1.
INSTANTIATE_TEST_SUITE_P(
    Table, RasterLine,
    ::testing::Values(
        LineCase{"LengthZeroWidth1DrawsNothing", 1, 3, 3, 3, 3,
                 {"........", "........", "........", "........", "........", "........", "........", "........"}},
        LineCase{"HorizontalLeavesOutEnd", 1, 1, 2, 5, 2,
                 {"........", "........", ".####...", "........", "........", "........", "........", "........"}},
        LineCase{"WidthZeroIsWidth1", 0, 1, 2, 5, 2,
                 {"........", "........", ".####...", "........", "........", "........", "........", "........"}},
        LineCase{"NegativeWidthIsWidth1", -3, 1, 2, 5, 2,
                 {"........", "........", ".####...", "........", "........", "........", "........", "........"}},
        LineCase{"VerticalUpwardLeavesOutEnd", 1, 6, 6, 6, 2,
                 {"........", "........", "........", "......#.", "......#.", "......#.", "......#.", "........"}},
        LineCase{"ShallowRoundsToNearest", 1, 0, 0, 6, 2,
                 {"##......", "..###...", ".....#..", "........", "........", "........", "........", "........"}},
        LineCase{"SteepRoundsToNearest", 1, 2, 1, 3, 6,
                 {"........", "..#.....", "..#.....", "..#.....", "...#....", "...#....", "........", "........"}},
        LineCase{"SteepBackward", 1, 3, 6, 2, 1,
                 {"........", "........", "..#.....", "..#.....", "...#....", "...#....", "...#....", "........"}},
        // A tie (k * b / a = 1/2) goes toward the end point.
        LineCase{"TieGoesTowardEnd", 1, 1, 1, 5, 3,
                 {"........", ".#......", "..##....", "....#...", "........", "........", "........", "........"}},
        LineCase{"Diagonal", 1, 1, 1, 5, 5,
                 {"........", ".#......", "..#.....", "...#....", "....#...", "........", "........", "........"}},
        LineCase{"Width2HorizontalRowsAboveAndOn", 2, 2, 4, 5, 4,
                 {"........", "........", "........", ".#####..", ".#####..", "........", "........", "........"}},
        LineCase{"Width2VerticalColumnsLeftAndOn", 2, 4, 1, 4, 5,
                 {"...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "........", "........"}},
        LineCase{"Width5Horizontal", 5, 2, 3, 4, 3,
                 {"........", ".#####..", "#######.", "#######.", "#######.", ".#####..", "........", "........"}},
        LineCase{"Width5Vertical", 5, 3, 4, 3, 2,
                 {"..###...", ".#####..", ".#####..", ".#####..", ".#####..", ".#####..", "..###...", "........"}},
        LineCase{"Width2LengthZeroIsSquare", 2, 3, 3, 3, 3,
                 {"........", "........", "..##....", "..##....", "........", "........", "........", "........"}},
        LineCase{"Width3LengthZeroIsSquare", 3, 3, 3, 3, 3,
                 {"........", "........", "..###...", "..###...", "..###...", "........", "........", "........"}},
        LineCase{"Width4LengthZeroLosesCorners", 4, 3, 3, 3, 3,
                 {"........", "..##....", ".####...", ".####...", "..##....", "........", "........", "........"}},
        LineCase{"Width5LengthZeroLosesCorners", 5, 3, 3, 3, 3,
                 {"........", "..###...", ".#####..", ".#####..", ".#####..", "..###...", "........", "........"}},
        LineCase{"Width3Diagonal", 3, 1, 1, 3, 3,
                 {"###.....", "####....", "#####...", ".####...", "..###...", "........", "........", "........"}},
        // Wide lines are clipped at every edge, here at the top and left.
        LineCase{"Width5TouchesTopRow", 5, -3, -2, 2, -2,
                 {"####....", "........", "........", "........", "........", "........", "........", "........"}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// LineTo leaves the pen at its end point. The first line stops short of (0, 3), and that pixel is
// painted only because the second line starts there. MoveTo paints nothing, so no trace joins (4,
// 3) and (6, 7).
TEST(RasterCanvas, KeepsPenPositionFromDefaultOrigin) {
  Bitmap bitmap(8, 8, kPaper);
  RasterCanvas canvas(bitmap);
  canvas.SetPenColor(clRed);
  canvas.LineTo(0, 3);  // from the default position (0, 0)
  canvas.LineTo(4, 3);
  canvas.MoveTo(6, 7);
  canvas.LineTo(6, 5);
  EXPECT_EQ(Art(bitmap), (std::vector<std::string>{"#.......", "#.......", "#.......", "####....", "........",
                                                   "........", "......#.", "......#."}));
}

// No tool is set here, so each check shows a default. The order matters: the line is checked
// before the text cell of the 8 is painted over the same corner.
TEST(RasterCanvas, StartsWithDefaultTools) {
  Bitmap bitmap(16, 16, kPaper);
  RasterCanvas canvas(bitmap);
  canvas.LineTo(3, 0);
  EXPECT_EQ(bitmap.At(0, 0), 0xFF000000u);  // black pen
  EXPECT_EQ(bitmap.At(0, 1), kPaper);      // width 1
  // A space has no ink, so only the brush can colour its cell. Pixel (5, 14) is column 5, row 12
  // of the cell that starts at (0, 2).
  canvas.TextOut(0, 2, " ");
  EXPECT_EQ(bitmap.At(5, 14), 0xFFFFFFFFu);  // a solid white brush paints the cell
  canvas.FillRect(8, 0, 9, 1);
  EXPECT_EQ(bitmap.At(8, 0), 0xFFFFFFFFu);
  canvas.TextOut(0, 0, "8");
  EXPECT_EQ(bitmap.At(1, 3), 0xFF000000u);  // black ink (the top of the 8)
}

// Lines whose ends lie anywhere in 32 bits show on a 12 x 12 bitmap exactly
// the pixels of the reference.
struct ClipCase {
  int32_t width;
  int32_t x0, y0, x1, y1;
};

class RasterClip : public ::testing::TestWithParam<ClipCase> {};

// Both directions are tested because they need not paint the same pixels: the end left out at
// width 1 is the other one, and a tie goes toward whichever point is the end.
TEST_P(RasterClip, MatchesUnclippedReference) {
  const ClipCase& c = GetParam();
  EXPECT_EQ(Art(DrawLine(12, c.width, c.x0, c.y0, c.x1, c.y1)), Art(ReferenceLine(12, c.width, c.x0, c.y0, c.x1, c.y1)));
  EXPECT_EQ(Art(DrawLine(12, c.width, c.x1, c.y1, c.x0, c.y0)), Art(ReferenceLine(12, c.width, c.x1, c.y1, c.x0, c.y0)));
}

// In the line from (kMin, 5) to (kMax, 6), column 0 is 2^31 steps along a length of 2^32 - 1, just
// over half, so the whole bitmap shows row 6. Column -1 is just under half and still in row 5. An
// error of one step in the clipped start would put ink in the wrong row.
INSTANTIATE_TEST_SUITE_P(
    Table, RasterClip,
    ::testing::Values(ClipCase{1, kMin, kMin, kMax, kMax}, ClipCase{5, kMin, kMin, kMax, kMax},
                      // The row changes halfway, at x = -1/2: a tie at the edge.
                      ClipCase{1, kMin, 5, kMax, 6}, ClipCase{2, kMin, 5, kMax, 6},
                      ClipCase{1, kMax, 0, kMin, 11}, ClipCase{1, 0, kMin, 11, kMax},
                      ClipCase{3, 11, kMax, 0, kMin}, ClipCase{1, -1000000000, kMin, 1000000000, kMax},
                      ClipCase{5, kMin, 3, 5, 6}, ClipCase{1, kMin, kMax, kMax, kMin},
                      ClipCase{2, kMin, kMax, kMax, kMin}, ClipCase{1, 6, kMin, 6, kMax},
                      ClipCase{5, kMin, 6, kMax, 6}, ClipCase{7, -3, kMin, 2, kMax},
                      ClipCase{1, kMin, -2147483000, kMax, 2147483000},
                      // Brushes wider than the bitmap; beyond 64 each run of
                      // centres is painted whole.
                      ClipCase{30, -40, -3, 50, 20}, ClipCase{64, kMin, 0, kMax, 7},
                      ClipCase{65, -100, 40, 100, -30}, ClipCase{101, 5, 5, 5, 5}));

TEST(RasterClip, RandomLinesMatchReferenceAndUnclippedDrawing) {
  // A fixed seed repeats the same cases on each run with the same standard library. The
  // distributions are implementation-defined, so another library may give other cases.
  std::mt19937 random(12345);
  // Repeated entries weight the choice: width 1 comes up in three of eleven draws on average.
  const int32_t widths[] = {1, 1, 1, 2, 2, 3, 4, 5, 6, 7, 9};
  std::uniform_int_distribution<int32_t> small(-20, 31);
  // The lower bound keeps the mirrored end in range. With px = 11 and x0 = kMin + 30, 2 * px - x0
  // is 2^31 - 8, which still fits. Starting at kMin would overflow.
  std::uniform_int_distribution<int32_t> any(kMin + 30, kMax);
  std::uniform_int_distribution<int32_t> inside(0, 11);
  std::uniform_int_distribution<size_t> pick(0, std::size(widths) - 1);
  for (int n = 0; n < 3000; ++n) {
    const int32_t width = widths[pick(random)];
    int32_t x0 = small(random), y0 = small(random), x1 = small(random), y1 = small(random);
    if (n % 2 == 1) {
      // Through a point of the bitmap, from far away to as far the other way.
      const int32_t px = inside(random), py = inside(random);
      // The far end is the near one mirrored in (px, py), which makes that pixel the exact middle
      // of the line. Ends picked freely from the whole range would mostly miss the bitmap. When n
      // % 4 is 3, y stays small and the line is nearly flat.
      x0 = any(random);
      y0 = n % 4 == 1 ? any(random) : small(random);
      x1 = 2 * px - x0;
      y1 = 2 * py - y0;
    }
    ASSERT_EQ(Art(DrawLine(12, width, x0, y0, x1, y1)), Art(ReferenceLine(12, width, x0, y0, x1, y1)))
        << "width " << width << " from (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
    if (n % 2 == 0) {
      // The 12 x 12 picture is a window of the same line drawn unclipped.
      const Bitmap whole = DrawLine(80, width, x0 + 30, y0 + 30, x1 + 30, y1 + 30);
      Bitmap window(12, 12);
      for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 12; ++x) window.At(x, y) = whole.At(x + 30, y + 30);
      }
      // This compares the canvas with itself, clipped against unclipped, and so does not depend on
      // the reference.
      ASSERT_EQ(Art(DrawLine(12, width, x0, y0, x1, y1)), Art(window))
          << "width " << width << " from (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
    }
  }
}

TEST(RasterClip, LinesOutsideLeaveBitmapUntouched) {
  // Many of these miss by a single pixel. Width 2 at y = 13 covers rows 12 and 13, just below row
  // 11. The long diagonal keeps x + y = 23, while the corner pixel (11, 11) has 22.
  const ClipCase cases[] = {
      {1, -5, -1, 20, -1},    {1, 12, -5, 12, 20},    {2, -5, 13, 20, 13},   {2, 13, -5, 13, 20},
      {5, -5, -3, 20, -3},    {5, -3, -5, -3, 20},    {5, -5, 14, 20, 14},   {1, -20, 5, 5, -20},
      {5, -22, 5, 5, -22},    {1, kMin, kMin, kMin, kMax}, {9, kMax, kMin, kMax, kMax},
      {1, kMin, kMin, kMax, kMin}, {1, -4000000, 4000023, 4000023, -4000000},
      {1, 5, 12, 5, 12},      {3, 5, 14, 5, 14},      {1, 11, 12, 0, 12}};
  for (const ClipCase& c : cases) {
    const Bitmap bitmap = DrawLine(12, c.width, c.x0, c.y0, c.x1, c.y1);
    // Compares the raw pixels, because Art shows a dot for any colour but the ink and would hide a
    // stray one.
    EXPECT_EQ(bitmap.Pixels, std::vector<uint32_t>(144, kPaper))
        << "width " << c.width << " from (" << c.x0 << ", " << c.y0 << ") to (" << c.x1 << ", " << c.y1 << ")";
  }
}

TEST(RasterCanvas, FillRectPaintsHalfOpenRectangleWithSolidBrush) {
  struct FillCase {
    int32_t left, top, right, bottom;
    int32_t x0, y0, x1, y1;  // the painted pixels, [x0, x1) x [y0, y1)
  };
  // Right and bottom are outside the rectangle, so equal edges paint nothing. Swapped edges are
  // not put in order: from kMax to kMin is empty, while kMin to kMax is clipped to the whole
  // bitmap. Empty results are written as 0, 0, 0, 0, which no pixel lies in.
  const FillCase cases[] = {{2, 3, 5, 7, 2, 3, 5, 7},        {kMin, kMin, kMax, kMax, 0, 0, 8, 8},
                            {-3, 6, 2, 100, 0, 6, 2, 8},     {5, 3, 5, 7, 0, 0, 0, 0},
                            {5, 3, 4, 7, 0, 0, 0, 0},        {0, 8, 8, 9, 0, 0, 0, 0},
                            {kMax, kMax, kMin, kMin, 0, 0, 0, 0}};
  for (const FillCase& c : cases) {
    Bitmap bitmap(8, 8, kPaper);
    RasterCanvas canvas(bitmap);
    canvas.SetBrushColor(clRed);
    canvas.FillRect(c.left, c.top, c.right, c.bottom);
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 8; ++x) {
        const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        ASSERT_EQ(bitmap.At(x, y), inside ? kInk : kPaper) << "rect " << c.left << "," << c.top << "," << c.right
                                                           << "," << c.bottom << " pixel " << x << "," << y;
      }
    }
  }
  Bitmap bitmap(8, 8, kPaper);
  RasterCanvas canvas(bitmap);
  // With a clear brush FillRect leaves the bitmap as it was.
  canvas.SetBrushStyle(BrushMode::bsClear);
  canvas.FillRect(0, 0, 8, 8);
  EXPECT_EQ(bitmap.Pixels, std::vector<uint32_t>(64, kPaper));
}

// Whether the font puts ink at (col, row) of the cell of character c.
bool InkAt(char c, int32_t col, int32_t row) {
  // Bit 0x20 is column 0 and bit 0x01 column 5. The cast keeps bytes from 0x80 up from becoming
  // negative where char is signed. A character without a glyph counts as having no ink. The row is
  // not checked and must lie within the cell.
  const GlyphRows* glyph = FindGlyph(static_cast<unsigned char>(c));
  return glyph != nullptr && ((*glyph)[row] & (0x20u >> col)) != 0;
}

struct TextCase {
  int32_t x, y;
  const char* text;
  const char* cells;  // the character whose ink each cell shows
  BrushMode brush;
};

class RasterText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RasterText, PaintsCellThenInk) {
  const TextCase& c = GetParam();
  Bitmap bitmap(20, 16, kPaper);
  RasterCanvas canvas(bitmap);
  canvas.SetBrushColor(clSilver);
  canvas.SetBrushStyle(c.brush);
  canvas.SetFontColor(clRed);
  canvas.TextOut(c.x, c.y, c.text);
  // The width comes from cells, not from text, because a character of several bytes takes one
  // cell. An empty cells string gives width 0, so the whole bitmap is expected to stay paper.
  const int64_t cellWidth = kFontAdvance * static_cast<int64_t>(std::string_view(c.cells).size());
  const uint32_t cellPaint = c.brush == BrushMode::bsSolid ? 0xFF000000u | clSilver : kPaper;
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      // Taken in 64 bits: for x = 19 and a text at kMin the column is 2^31 + 19, which 32 bits
      // cannot hold.
      const int64_t col = int64_t{x} - c.x;
      const int64_t row = int64_t{y} - c.y;
      uint32_t expected = kPaper;
      if (col >= 0 && col < cellWidth && row >= 0 && row < kFontCellHeight) {
        // The quotient picks the character and the remainder the column in its cell. For the text
        // at (-4, -5), pixel (0, 0) is column 4, row 5 of the 8.
        const bool ink = InkAt(c.cells[col / kFontAdvance], static_cast<int32_t>(col % kFontAdvance),
                               static_cast<int32_t>(row));
        expected = ink ? kInk : cellPaint;
      }
      ASSERT_EQ(bitmap.At(x, y), expected) << "text '" << c.text << "' at " << c.x << "," << c.y << " pixel " << x
                                           << "," << y;
    }
  }
}

// The two bytes C3 A9 are one character and move the text on by one cell, so the 3 stands in the
// second cell. The text at kMax - 5 must not wrap round to the left edge as it advances.
INSTANTIATE_TEST_SUITE_P(
    Table, RasterText,
    ::testing::Values(TextCase{1, 2, "0-", "0-", BrushMode::bsSolid}, TextCase{1, 2, "0-", "0-", BrushMode::bsClear},
                      TextCase{-4, -5, "85", "85", BrushMode::bsSolid}, TextCase{15, 9, "12", "12", BrushMode::bsSolid},
                      // Characters the font lacks take their advance without ink.
                      TextCase{0, 0, "?7", "?7", BrushMode::bsSolid},
                      TextCase{0, 0, "\xC3\xA9" "3", "?3", BrushMode::bsSolid},
                      TextCase{kMax - 5, 0, "123", "", BrushMode::bsSolid},
                      TextCase{kMin, kMin, "123", "", BrushMode::bsSolid}));

}  // namespace
}  // namespace lenta
