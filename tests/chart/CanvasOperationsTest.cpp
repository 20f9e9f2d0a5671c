// The batched operations of Canvas: the calls their defaults issue, and the
// raster canvas's own versions against those calls, pixel for pixel and
// with the pen they leave.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "chart/RasterCanvas.h"
#include "tests/chart/ForwardingCanvas.h"
#include "tests/chart/RecordingCanvas.h"

namespace lenta {
namespace {

using test::CallLog;
using test::RecordingCanvas;

// The ends of the coordinate range, where a step of one more wraps to the other end.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// The last field tells whether a line is drawn to the point or the pen only moves there.
TracePoint Move(int32_t x, int32_t y) { return {x, y, false}; }
TracePoint Line(int32_t x, int32_t y) { return {x, y, true}; }

TEST(CanvasOperations, DefaultsIssueThePlainCalls) {
  RecordingCanvas canvas;
  // The repeated point must still issue its second LineTo; the defaults drop nothing.
  const std::vector<TracePoint> points = {Move(1, 2), Line(3, 4), Line(3, 4), Move(5, 6)};
  canvas.TraceTo(points.data(), points.size());
  EXPECT_EQ(canvas.Calls(),
            (CallLog{test::MoveTo(1, 2), test::LineTo(3, 4), test::LineTo(3, 4), test::MoveTo(5, 6)}));

  canvas.Clear();
  // The second bar's false keeps the pen's colour, so its white is never set and it is drawn in
  // red, leftward from 20 to 15. The third wraps on its way up: from kMin + 1, a step of 2 gives
  // kMax, then kMax - 2.
  const std::vector<BarSpan> bars = {{10, 20, 75, clRed, true}, {20, 15, 75, clWhite, false}, {kMin, 1, kMin + 1, clGreen, true}};
  // Three lines per bar, each 2 rows above the last: a bar at row 75 is drawn at 75, 73 and 71.
  canvas.DrawBars(bars.data(), bars.size(), 3, 2);
  EXPECT_EQ(canvas.Calls(), (CallLog{test::PenColor(clRed),      test::MoveTo(10, 75),   test::LineTo(20, 75),
                                     test::MoveTo(10, 73),       test::LineTo(20, 73),   test::MoveTo(10, 71),
                                     test::LineTo(20, 71),       test::MoveTo(20, 75),   test::LineTo(15, 75),
                                     test::MoveTo(20, 73),       test::LineTo(15, 73),   test::MoveTo(20, 71),
                                     test::LineTo(15, 71),       test::PenColor(clGreen), test::MoveTo(kMin, kMin + 1),
                                     test::LineTo(1, kMin + 1),  test::MoveTo(kMin, kMax), test::LineTo(1, kMax),
                                     test::MoveTo(kMin, kMax - 2), test::LineTo(1, kMax - 2)}));

  canvas.Clear();
  const std::vector<GridLine> lines = {{40, "12"}, {-3, ""}};
  // Each column runs from row 601 to row 0 and is followed at once by its label at row 10, before
  // the next column starts, so a later column can cross an earlier label.
  canvas.DrawGridLines(lines.data(), lines.size(), 601, 0, 10);
  EXPECT_EQ(canvas.Calls(), (CallLog{test::MoveTo(40, 601), test::LineTo(40, 0), test::TextOut(40, 10, "12"),
                                     test::MoveTo(-3, 601), test::LineTo(-3, 0), test::TextOut(-3, 10, "")}));
}

constexpr int32_t kSize = 24;
constexpr uint32_t kPaper = 0xFF123456u;

// Draws a scene on the canvas.
using Scene = std::function<void(Canvas& canvas)>;

// The scene with the raster canvas's own operations and with the plain
// calls, each followed by a line from where the pen was left, with the pen
// as it was left.
void ExpectSamePixels(const Scene& scene, const std::string& name, int32_t width = kSize, int32_t height = kSize) {
  // Both bitmaps start from the same paper, so a pixel painted by only one of the two canvases
  // shows as a difference.
  Bitmap own(width, height, kPaper);
  Bitmap plain(width, height, kPaper);
  RasterCanvas ownCanvas(own);
  RasterCanvas plainCanvas(plain);
  ForwardingCanvas forwarding(plainCanvas);
  // The scene runs twice, so it must issue the same calls each time; the random tests settle their
  // choices before they come here.
  scene(ownCanvas);
  scene(forwarding);
  // These two lines make the pen visible: a wrong position, colour or width left by a batched
  // operation changes pixels even if the scene itself matched. The second goes straight to
  // plainCanvas, which holds the state that the forwarded calls left.
  ownCanvas.LineTo(width / 2, height / 2);
  plainCanvas.LineTo(width / 2, height / 2);
  EXPECT_EQ(own.Pixels, plain.Pixels) << name;
}

void Trace(Canvas& canvas, const std::vector<TracePoint>& points) { canvas.TraceTo(points.data(), points.size()); }
void Bars(Canvas& canvas, const std::vector<BarSpan>& bars, int32_t lines = 3, int32_t gap = 2) {
  canvas.DrawBars(bars.data(), bars.size(), lines, gap);
}

TEST(CanvasOperations, RasterTraceToPaintsThePlainCalls) {
  // Holds lines to the point where the pen already stands, both after a move and after a line, and
  // moves that follow one another with nothing drawn between them.
  const std::vector<TracePoint> repeats = {Move(3, 3),  Line(3, 3),  Line(3, 3),  Line(8, 5), Line(8, 5),
                                            Move(8, 5),  Line(8, 5),  Line(2, 18), Move(20, 20), Move(21, 4),
                                            Line(21, 4), Line(12, 12), Line(12, 12)};
  const struct {
    const char* Name;
    Scene Draw;
  } cases[] = {
      {"width 1", [&](Canvas& c) { Trace(c, repeats); }},
      {"width 2",
       [&](Canvas& c) {
         c.SetPenWidth(2);
         Trace(c, repeats);
       }},
      {"width 5",
       [&](Canvas& c) {
         c.SetPenWidth(5);
         c.SetPenColor(clRed);
         Trace(c, repeats);
       }},
      {"runs meet at a point painted over in between",
       [&](Canvas& c) {
         c.SetPenWidth(3);
         Trace(c, {Move(4, 4), Line(10, 10)});
         c.SetPenColor(clGreen);
         // Starts with a line, not a move, so it goes on from (10, 10), where the previous run
         // left the pen, now in another colour.
         Trace(c, {Line(10, 10), Line(10, 10)});
         c.SetBrushColor(clYellow);
         // Covers (10, 10) with yellow. The next run draws to that same point and can't count it
         // as already painted just because the pen stands there.
         c.FillRect(8, 8, 12, 12);
         Trace(c, {Line(10, 10)});
         c.TextOut(9, 9, "8");
         c.SetPenWidth(2);
         Trace(c, {Line(10, 10), Line(16, 10)});
       }},
      {"ends far outside and wrapping",
       [&](Canvas& c) {
         c.SetPenWidth(2);
         // From kMin to kMax the difference is 2^32 - 1, which doesn't fit in 32 bits, so lengths
         // and slopes need wider arithmetic.
         Trace(c, {Move(kMin, kMin), Line(kMax, kMax), Line(kMax, kMax), Line(5, kMin), Line(kMin, 7), Line(6, 6)});
       }},
      {"joined lines along a column and a row, broken by moves and bends",
       [&](Canvas& c) {
         c.SetPenWidth(5);
         // Column 6 goes 4, 9, 7, 12, turning back over itself, so a joined line has to cover the
         // whole stretch and not just its last end. The move to row 20 must leave a gap after row
         // 12, and (6, 18) is a bend where the column ends and a row begins.
         Trace(c, {Move(6, 4), Line(6, 9), Line(6, 7), Line(6, 12), Line(6, 12), Move(6, 20), Line(6, 18),
                   Line(9, 18), Line(14, 18), Line(11, 18), Line(11, 3), Line(11, 3), Line(17, 9), Line(11, 9),
                   Line(11, 16)});
         c.SetPenWidth(2);
         c.SetPenColor(clRed);
         // Goes on from (11, 16), then leaves the bitmap: columns -6, -9 and -4 lie left of it and
         // row 30 below its 24 rows. The stretches that cross an edge must be clipped without
         // losing the part inside.
         Trace(c, {Line(20, 16), Line(20, 2), Line(20, 22), Line(-6, 22), Line(-9, 22), Line(-9, 1), Line(3, 1),
                   Line(-4, 1), Line(-4, 30), Line(2, 30), Line(2, 22)});
       }},
      {"empty run keeps the pen", [&](Canvas& c) {
         // With no points to draw, the pen has to stay at (2, 20), where the closing line of
         // ExpectSamePixels starts.
         c.MoveTo(2, 20);
         Trace(c, {});
       }},
      {"over grid lines, from where they leave the pen",
       [&](Canvas& c) {
         const std::vector<GridLine> grid = {{5, "40"}, {9, "41"}};
         c.DrawGridLines(grid.data(), grid.size(), 23, 0, 8);
         // The first line has no move before it, so it starts wherever the last column and its
         // label left the pen.
         Trace(c, {Line(5, 3), Line(5, 3), Line(5, 20), Line(5, 20), Line(9, 20)});
         c.TextOut(3, 8, "40");
       }},
  };
  for (const auto& c : cases) ExpectSamePixels(c.Draw, c.Name);
}

TEST(CanvasOperations, RasterDrawBarsPaintsThePlainCalls) {
  const struct {
    const char* Name;
    Scene Draw;
  } cases[] = {
      {"chart rows: joins, colour changes, codes that keep the colour",
       [](Canvas& c) {
         c.SetPenWidth(2);
         // With a 2-pixel pen and a step of 2, a bar's three lines close up into a block 6 rows
         // high, so the rows 22, 16 and 10 touch without overlapping. The bar from 14 to 14 has no
         // length, and the last two turn back at 11 and run over each other.
         Bars(c, {{0, 3, 22, clWhite, true},
                  {3, 6, 22, clWhite, true},
                  {6, 9, 16, clRed, true},
                  {9, 12, 16, clRed, false},
                  {12, 14, 22, clWhite, true},
                  {14, 14, 22, clWhite, false},
                  {14, 11, 10, clGreen, true},
                  {11, 20, 10, clGreen, true}});
       }},
      {"rows that overlap in other colours",
       [](Canvas& c) {
         c.SetPenWidth(2);
         // Rows 12 and 14 share lines: 12, 10, 8 against 14, 12, 10. The later bar must win there,
         // so bars can't be regrouped by colour or by row.
         Bars(c, {{2, 10, 12, clRed, true},
                  {5, 14, 14, clGreen, true},
                  {10, 18, 12, clRed, true},
                  {0, 22, 9, clYellow, true},
                  {8, 12, 12, clRed, true},
                  {12, 16, 14, clGreen, true}});
       }},
      {"one row with gaps filled later",
       [](Canvas& c) {
         c.SetPenWidth(2);
         // The late red bar from 3 to 9 touches the first one but covers the green from 4 to 8.
         // Joining it to the early red and painting both at once would leave the green on top.
         Bars(c, {{1, 3, 8, clRed, true},
                  {9, 11, 8, clRed, false},
                  {17, 19, 8, clRed, false},
                  {4, 8, 8, clGreen, true},
                  {3, 9, 8, clRed, true},
                  {11, 17, 8, clRed, false}});
       }},
      {"more blocks than are kept apart",
       [](Canvas& c) {
         c.SetPenWidth(2);
         std::vector<BarSpan> bars;
         // Bars of no length at rows 6, 13 and 20 in turn, green and red by turns, so no two in a
         // row can be joined. The long yellow bar after them crosses those of k = 1, 4, 7 and 10
         // and must come out on top.
         for (int32_t k = 0; k < 12; ++k) bars.push_back({2 * k, 2 * k, 6 + (k % 3) * 7, k % 2 ? clRed : clGreen, true});
         bars.push_back({0, 23, 13, clYellow, true});
         Bars(c, bars);
       }},
      {"clipped and wrapping rows",
       [](Canvas& c) {
         c.SetPenWidth(2);
         // Row 1 gives lines at 1, -1 and -3, of which only the first is on the bitmap; row 25
         // gives 25, 23 and 21, of which the first is below it. From kMin + 3 the third line wraps
         // to kMax.
         Bars(c, {{-5, 30, 1, clRed, true},
                  {kMin, kMax, kMin + 3, clGreen, true},
                  {3, 8, kMin + 2, clYellow, true},
                  {20, 40, 25, clWhite, true},
                  {5, 9, kMax, clRed, true}});
       }},
      {"bars left of the bitmap among pending blocks",
       [](Canvas& c) {
         c.SetPenWidth(2);
         // A bar outside the bitmap can't just be skipped, for its colour lasts: the first one
         // sets the red in which the bar from -3 to 4 is drawn, and the one from -1 to -20 sets
         // the yellow for the last.
         Bars(c, {{-9, -3, 12, clRed, true},
                  {-3, 4, 12, clRed, false},
                  {-40, -2, 14, clGreen, true},
                  {4, 9, 12, clRed, true},
                  {-1, -20, 12, clYellow, true},
                  {9, 0, 12, clWhite, false}});
       }},
      {"other pens and spacings",
       [](Canvas& c) {
         const std::vector<BarSpan> bars = {{1, 9, 20, clRed, true}, {9, 15, 20, clGreen, false}, {4, 12, 8, clYellow, true}};
         Bars(c, bars, 3, 1);
         c.SetPenWidth(3);
         // A 3-pixel pen stepping by 2 makes a bar's lines overlap by a row, where the 2-pixel pen
         // makes them just meet.
         Bars(c, bars, 3, 2);
         c.SetPenWidth(2);
         Bars(c, bars, 1, 2);
         // No lines at all, so these bars may paint nothing.
         Bars(c, bars, 0, 2);
         Bars(c, bars, 6, 3);
       }},
      {"between grid lines",
       [](Canvas& c) {
         const std::vector<GridLine> grid = {{6, "1"}, {8, "2"}};
         // Only the first column is drawn here, under the bar; the second goes over it below, so
         // neither may be moved past the bar. The second is drawn in the bar's red, since only the
         // width is set back.
         c.DrawGridLines(grid.data(), 1, 23, 0, 10);
         c.SetPenWidth(2);
         Bars(c, {{2, 10, 12, clRed, true}});
         c.SetPenWidth(1);
         c.DrawGridLines(grid.data() + 1, 1, 23, 0, 10);
       }},
  };
  for (const auto& c : cases) ExpectSamePixels(c.Draw, c.Name);
}

TEST(CanvasOperations, RasterDrawGridLinesPaintsThePlainCalls) {
  // Columns -1 and 30 are outside the 24-pixel bitmap. The last literal is split because a hex
  // escape takes every hex digit after it, and "\x9A3" would be read as one character.
  const std::vector<GridLine> lines = {{2, "1"}, {5, "22"}, {6, ""}, {-1, "7"}, {30, "9"}, {20, "\xD0\x9A" "3"}};
  // Columns repeat (3), stand side by side (3, 4, 5) and go back (9, 8, 6), so they can't be
  // assumed to rise. Column 7 comes twice, and its second label must lie over the first.
  const std::vector<GridLine> crowded = {{3, ""}, {3, "5"}, {4, ""}, {5, ""}, {7, "6"}, {9, ""},
                                         {8, ""}, {6, ""}, {23, ""}, {15, ""}, {7, "0"}, {-1, ""}};
  const struct {
    const char* Name;
    Scene Draw;
  } cases[] = {
      {"1-pixel pen", [&](Canvas& c) { c.DrawGridLines(lines.data(), lines.size(), kSize, 0, 10); }},
      {"2-pixel pen, rows upward and downward",
       [&](Canvas& c) {
         c.SetPenWidth(2);
         c.SetBrushColor(clSilver);
         // Here the columns run downward, from row 3 to row 20, while the rows from kSize to 0
         // elsewhere run upward. The end at which the pen stops differs with the direction.
         c.DrawGridLines(lines.data(), lines.size(), 3, 20, 0);
       }},
      {"clear brush, rows and labels past the bottom",
       [&](Canvas& c) {
         // With a clear brush the text has no background, so what the columns painted must stay
         // visible between the strokes of the letters.
         c.SetBrushStyle(BrushMode::bsClear);
         c.SetFontColor(clRed);
         c.DrawGridLines(lines.data(), lines.size(), kSize, -4, 18);
         c.MoveTo(0, 5);
         c.LineTo(kSize, 5);
       }},
      {"rows of no length, labels above the bitmap",
       [&](Canvas& c) {
         // Equal rows give columns of no length, but the labels must still be issued.
         c.DrawGridLines(lines.data(), lines.size(), 7, 7, -5);
         c.DrawGridLines(lines.data(), lines.size(), 9, 2, -13);
       }},
      {"rows and labels at the 32-bit limits",
       [&](Canvas& c) {
         // From kMax - 3 only four rows are left before the limit, so the rows of a taller label
         // run past it.
         c.DrawGridLines(lines.data(), lines.size(), kMax, kMin, kMax - 3);
         c.SetPenColor(clRed);
         c.DrawGridLines(lines.data(), 3, kMin, kMax, kMin);
       }},
      {"repeated, neighbouring and returning columns",
       [&](Canvas& c) {
         c.SetPenColor(clGreen);
         c.SetBrushColor(clYellow);
         c.DrawGridLines(crowded.data(), crowded.size(), kSize, 0, 4);
       }},
  };
  for (const auto& c : cases) ExpectSamePixels(c.Draw, c.Name);
}

// The kilometre grid's pattern: full-height columns at even spacing, each
// with its label, rightward and leftward, with a change of colour midway.
TEST(CanvasOperations, RasterDrawGridLinesPaintsEvenlySpacedColumnsAndLabels) {
  for (const int32_t step : {1, 2, 3, 8, 9, -1, -2, -9}) {
    std::vector<std::string> labels;
    std::vector<GridLine> lines;
    for (int32_t i = 0; i < 40; ++i) labels.push_back(std::to_string(i));
    // Rightward columns start at -5 and leftward ones at 64, both outside the 60-pixel width, so
    // the pattern enters over an edge. With step 9 the columns are -5, 4, 13 and so on.
    for (int32_t i = 0; i < 40; ++i) lines.push_back({step > 0 ? -5 + step * i : 64 + step * i, labels[i]});
    ExpectSamePixels(
        [&](Canvas& c) {
          c.SetPenColor(clGray);
          c.SetFontColor(clGray);
          c.SetBrushColor(clSilver);
          c.DrawGridLines(lines.data(), 20, 40, 0, 10);
          c.SetPenColor(clRed);
          // Carries on with the next 20 columns at the same spacing. Only the pen turns red; the
          // labels stay grey, so the two colours must be kept apart.
          c.DrawGridLines(lines.data() + 20, 20, 40, 0, 10);
        },
        "step " + std::to_string(step), 60, 40);
  }
}

// Grid lines among the other calls at random, on bitmaps of random sizes:
// columns evenly spaced, crowded together or anywhere, their rows and
// labels across and beyond the edges, with random pens, brushes and
// colours.
TEST(CanvasOperations, RandomGridLinesPaintThePlainCalls) {
  // Seven labels, matched by the % 7 where they are picked; the colours go with % 4 in the same
  // way.
  static const char* const kLabels[] = {"0", "12", "-345", "9999", "x\xC3\xA9", "", "1234567890123"};
  const RgbColor colours[] = {clGray, clRed, clGreen, clSilver};
  // The fixed seed repeats the same rounds on each run with the same library, so a failure named
  // by its round can be found again.
  std::mt19937 rng(77);
  std::uniform_int_distribution<int32_t> pick(0, 99);
  for (int round = 0; round < 1000; ++round) {
    const int32_t width = 1 + pick(rng) % 30;
    const int32_t height = 1 + pick(rng) % 30;
    auto coordinate = [&](int32_t size) {
      // About 3 in 100 coordinates are a 32-bit limit. The others run from -8 to size + 8, a
      // little past both edges: -8 to 38 for a size of 30.
      if (pick(rng) < 3) return pick(rng) < 50 ? kMin : kMax;
      return -8 + pick(rng) % (size + 17);
    };
    // The calls are settled here and replayed later, since ExpectSamePixels runs its scene twice
    // and picking inside it would give each canvas another drawing. Each step captures by value
    // because its locals are gone by then.
    std::vector<std::function<void(Canvas&)>> steps;
    const int32_t stepCount = 1 + pick(rng) % 20;
    for (int32_t k = 0; k < stepCount; ++k) {
      const int32_t kind = pick(rng);
      if (kind < 40) {
        // Every tenth round has long runs, up to 1 + 99 * 7 = 694 columns; the rest have 1 to 12.
        const int32_t count = round % 10 == 0 ? 1 + pick(rng) * 7 : 1 + pick(rng) % 12;
        // Evenly spaced, now and then jumping elsewhere; stepping at random
        // by up to 2; anywhere.
        const int32_t pattern = pick(rng) % 3;
        // Half the time -3 to 3, where columns touch or, at 0, repeat; otherwise -10 to 10.
        const int32_t spacing = pick(rng) < 50 ? pick(rng) % 7 - 3 : pick(rng) % 21 - 10;
        int32_t x = coordinate(width);
        std::vector<GridLine> lines;
        for (int32_t i = 0; i < count; ++i) {
          lines.push_back({x, kLabels[pick(rng) % 7]});
          const bool jumps = pattern == 2 || (pattern == 0 && pick(rng) < 10);
          // Columns that pass a 32-bit limit wrap, as the grid's own do.
          const int32_t next = pattern == 0 ? spacing : pick(rng) % 5 - 2;
          // Added as unsigned because signed overflow is undefined: kMax plus 3 becomes kMin + 2.
          x = jumps ? coordinate(width) : static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(next));
        }
        // Half the runs span the full height, as the kilometre grid does; the others start and end
        // at any row, in either direction.
        const bool chartRows = pick(rng) < 50;
        const int32_t y0 = chartRows ? height : coordinate(height);
        const int32_t y1 = chartRows ? 0 : coordinate(height);
        const int32_t labelY = coordinate(height);
        steps.emplace_back([=](Canvas& c) { c.DrawGridLines(lines.data(), lines.size(), y0, y1, labelY); });
      } else if (kind < 50) {
        const int32_t pen = pick(rng) < 70 ? 1 : 2 + pick(rng) % 2;
        steps.emplace_back([=](Canvas& c) { c.SetPenWidth(pen); });
      } else if (kind < 60) {
        const RgbColor colour = colours[pick(rng) % 4];
        steps.emplace_back([=](Canvas& c) { c.SetPenColor(colour); });
      } else if (kind < 65) {
        const RgbColor colour = colours[pick(rng) % 4];
        steps.emplace_back([=](Canvas& c) { c.SetFontColor(colour); });
      } else if (kind < 73) {
        const RgbColor colour = colours[pick(rng) % 4];
        const BrushMode style = pick(rng) < 25 ? BrushMode::bsClear : BrushMode::bsSolid;
        steps.emplace_back([=](Canvas& c) {
          c.SetBrushColor(colour);
          c.SetBrushStyle(style);
        });
      } else if (kind < 80) {
        const int32_t left = coordinate(width);
        const int32_t top = coordinate(height);
        const int32_t right = coordinate(width);
        const int32_t bottom = coordinate(height);
        steps.emplace_back([=](Canvas& c) { c.FillRect(left, top, right, bottom); });
      } else if (kind < 90) {
        const int32_t x = coordinate(width);
        const int32_t y = coordinate(height);
        const char* text = kLabels[pick(rng) % 7];
        steps.emplace_back([=](Canvas& c) { c.TextOut(x, y, text); });
      } else {
        const int32_t x = coordinate(width);
        const int32_t y = coordinate(height);
        steps.emplace_back([=](Canvas& c) { c.LineTo(x, y); });
      }
    }
    ExpectSamePixels(
        [&](Canvas& c) {
          for (const auto& step : steps) step(c);
        },
        "round " + std::to_string(round), width, height);
  }
}

// Runs of bars in rows that overlap and touch, and trace runs that come back
// to their points, with random pens and colours.
TEST(CanvasOperations, RandomRunsPaintThePlainCalls) {
  std::mt19937 rng(8117);
  // Reaches 3 pixels past each edge of the 24-pixel bitmap, from -3 to 26.
  std::uniform_int_distribution<int32_t> coordinate(-3, kSize + 2);
  std::uniform_int_distribution<int32_t> pick(0, 99);
  const RgbColor colours[] = {clRed, clGreen, clYellow};
  for (int round = 0; round < 300; ++round) {
    std::vector<BarSpan> bars;
    std::vector<TracePoint> points;
    const int32_t count = 1 + pick(rng) % 40;
    int32_t x = coordinate(rng);
    for (int32_t k = 0; k < count; ++k) {
      // Mostly a short step of -1 to 2 from where the last bar ended, so bars join, turn back or
      // have no length.
      const int32_t next = pick(rng) < 70 ? x + pick(rng) % 4 - 1 : coordinate(rng);
      // Mostly rows 6, 12 and 18, whose blocks of three 2-pixel lines touch; the other rows
      // overlap them.
      const int32_t y = pick(rng) < 80 ? 6 + 6 * (pick(rng) % 3) : coordinate(rng);
      bars.push_back({x, next, y, colours[pick(rng) % 3], pick(rng) < 50});
      points.push_back({pick(rng) < 40 ? x : next, pick(rng) < 60 ? y : coordinate(rng), pick(rng) < 85});
      // Repeats the point together with its flag, giving two equal lines or two equal moves.
      if (pick(rng) < 30) points.push_back(points.back());
      x = next;
    }
    const int32_t width = pick(rng) < 75 ? 2 : 1 + pick(rng) % 5;
    const int32_t lines = pick(rng) < 80 ? 3 : pick(rng) % 5;
    // The bars go in two calls, so nothing may be lost between them: a bar that opens the second
    // and keeps the colour takes the one the first left. A single bar gives a split of 0 and an
    // empty first call.
    const size_t split = bars.size() / 2;
    ExpectSamePixels(
        [&](Canvas& c) {
          c.SetPenWidth(width);
          c.DrawBars(bars.data(), split, lines, 2);
          c.DrawBars(bars.data() + split, bars.size() - split, lines, 2);
          c.SetPenColor(colours[round % 3]);
          c.TraceTo(points.data(), points.size());
        },
        "round " + std::to_string(round));
  }
}

}  // namespace
}  // namespace lenta
