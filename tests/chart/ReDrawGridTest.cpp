// The kilometre grid, the speed grid and the time grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "chart/ChartStages.h"
#include "chart/ReDraw.h"
#include "data/NumberReading.h"
#include "tests/chart/StageCalls.h"

namespace lenta::test {
namespace {

// Equality lets whole vectors of lines be compared, and the stream operator below makes a mismatch
// print as a position and a label.
struct KmLine {
  int32_t X;
  std::string Label;
  bool operator==(const KmLine&) const = default;
};

std::ostream& operator<<(std::ostream& os, const KmLine& l) { return os << "x " << l.X << " '" << l.Label << "'"; }

// The kilometre lines of a redraw, checking that each is a full-height line
// with its label at y = 10.
std::vector<KmLine> KmLines(const CallLog& grid) {
  std::vector<KmLine> out;
  EXPECT_EQ(grid.size() % 3, 0u);
  // A failed EXPECT does not stop the function, so the bound i + 2 keeps an incomplete last group
  // from being read past the end.
  for (size_t i = 0; i + 2 < grid.size(); i += 3) {
    const CanvasCall& move = grid[i];
    EXPECT_EQ(move, MoveTo(static_cast<int32_t>(move.A), 601));
    EXPECT_EQ(grid[i + 1], LineTo(static_cast<int32_t>(move.A), 0));
    EXPECT_EQ(grid[i + 2].Kind, CallKind::TextOut);
    EXPECT_EQ(grid[i + 2].A, move.A);
    EXPECT_EQ(grid[i + 2].B, 10);
    out.push_back({static_cast<int32_t>(move.A), grid[i + 2].Text});
  }
  return out;
}

std::vector<KmLine> DrawKm(const char* start, bool countUp, const char* scale, int32_t offset,
                           float gridShiftDelta = 0) {
  View view;
  view.Scale = LenientInt(scale);
  KmInit(view, view.Scale, start, countUp);
  // The shift is changed after KmInit, which sets it from the start kilometre. Before that call
  // the change would be lost.
  view.GridShift += gridShiftDelta;
  return KmLines(KmGridCalls(view, offset, countUp));
}

// On paper the labels that would run into each other are thinned: every
// line is drawn, but only those whose kilometre is a multiple of the least
// of 1, 2, 5, 10, ... at which the widest label (6 pixels a character) and
// 2 pixels stand clear between two labelled lines carry their label.
TEST(KmGridTest, ThinnedLabelsStandClearOfEachOther) {
  struct Case {
    int32_t scale;  // pixels a kilometre: 1000 / scale
    int32_t width;
    const char* start;
    int64_t step;
  };
  const Case cases[] = {
      {25, 985, "0", 1},    // 40 px for labels of up to 14 px
      {125, 300, "0", 2},   // 8 px, labels "0" to "37": 14 px
      {125, 985, "0", 5},   // labels up to "122": 20 px
      {250, 985, "0", 5},   // 4 px
      {500, 985, "100", 10},
  };
  for (const Case& c : cases) {
    View view;
    view.Scale = c.scale;
    KmInit(view, view.Scale, c.start, true);
    RecordingCanvas all(c.width);
    DrawKmGrid(KmGrid(view, view.Scale, {0, true, true}), all);
    RecordingCanvas thinned(c.width);
    DrawKmGrid(KmGrid(view, view.Scale, {0, true, true}), thinned, true);
    const std::vector<KmLine> every = KmLines(all.Calls());
    const std::vector<KmLine> lines = KmLines(thinned.Calls());
    ASSERT_EQ(lines.size(), every.size()) << c.scale;
    std::optional<KmLine> last;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].X, every[i].X);
      const bool labelled = std::stoll(every[i].Label) % c.step == 0;
      EXPECT_EQ(lines[i].Label, labelled ? every[i].Label : "") << c.scale << " line " << i;
      if (!labelled) continue;
      if (last) {
        EXPECT_GE(lines[i].X - last->X, static_cast<int32_t>(last->Label.size()) * 6 + 2) << c.scale << " line " << i;
      }
      last = lines[i];
    }
  }
}

TEST(KmGridTest, StartHalfwayCountingUpPlacesLinesHalfAKilometreEarly) {
  // 12.5 km at scale 25: GridShift 20, lines 0 to 24 at 40i - 20. Line 25
  // would stand at 980, but its unshifted place 1000 is not left of 985.
  std::vector<KmLine> expected;
  for (int i = 0; i <= 24; ++i) expected.push_back({40 * i - 20, std::to_string(12 + i)});
  EXPECT_EQ(DrawKm("12.5", true, "25", 0), expected);
}

TEST(KmGridTest, StartHalfwayCountingDownPassesZeroTwice) {
  std::vector<KmLine> expected;
  for (int i = 0; i <= 24; ++i) expected.push_back({40 * i + 20, std::to_string(i <= 12 ? 12 - i : 13 - i)});
  const std::vector<KmLine> lines = DrawKm("12.5", false, "25", 0);
  EXPECT_EQ(lines, expected);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[12], (KmLine{500, "0"}));
  EXPECT_EQ(lines[13], (KmLine{540, "0"}));
  EXPECT_EQ(lines[24], (KmLine{980, "-11"}));
}

TEST(KmGridTest, GridShiftEntersBeforeRoundingSoHalvesGoToEven) {
  // Scale 16: a kilometre is 62.5 px. Each `<` lowers GridShift by 1,
  // which moves the lines right while counting up.
  struct Case {
    float Delta;
    int32_t Line1;
    int32_t Line2;
  };
  for (const Case& c : {Case{0, 62, 125}, Case{-1, 64, 126}, Case{-2, 64, 127}, Case{1, 62, 124}}) {
    const std::vector<KmLine> lines = DrawKm("0", true, "16", 0, c.Delta);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1].X, c.Line1) << "shift delta " << c.Delta;
    EXPECT_EQ(lines[2].X, c.Line2) << "shift delta " << c.Delta;
  }
}

TEST(KmGridTest, ScaleThousandPutsALineInEveryColumn) {
  const std::vector<KmLine> lines = DrawKm("0", true, "1000", 0);
  // A kilometre is one pixel here, so entries 0 to 984 fit and entry 985 is not left of the edge
  // at 985.
  ASSERT_EQ(lines.size(), 985u);
  for (int i = 0; i < 985; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)], (KmLine{i, std::to_string(i)}));
}

TEST(KmGridTest, FarScrolledAndNegativeScales) {
  // Scrolled 100,000 px: line 2499 ends exactly at column 0 and is left out.
  std::vector<KmLine> far;
  for (int i = 2500; i <= 2524; ++i) far.push_back({40 * i - 100000, std::to_string(i)});
  EXPECT_EQ(DrawKm("0", true, "25", -100000), far);
  // A negative scale runs the grid to the left of the offset.
  std::vector<KmLine> negative;
  for (int i = 0; i <= 11; ++i) negative.push_back({500 - 40 * i, std::to_string(i)});
  EXPECT_EQ(DrawKm("0", true, "-25", 500), negative);
}

// The lines that testing every entry in turn gives.
std::vector<int32_t> ReferenceKmColumns(const View& view, int32_t offset, int32_t W, bool countUp) {
  std::vector<int32_t> out;
  const Extended scale = view.Scale;
  for (int32_t i = 0; i < kKmPostCount; ++i) {
    // Both tests use the place without the grid shift and both are strict, so an entry whose
    // successor falls exactly on column 0 is left out.
    if (static_cast<Extended>((i + 1) * 1000) / scale + offset > 0 &&
        static_cast<Extended>(i * 1000) / scale + offset < W) {
      const Extended shift = countUp ? -static_cast<Extended>(view.GridShift) : view.GridShift;
      // The shift goes into the rounding but the offset is added afterwards. This matters for
      // ties: 62.5 with offset 1 gives 62 + 1 = 63, while rounding 63.5 would give 64.
      out.push_back(Wrap32(offset + Round(static_cast<Extended>(i * 1000) / scale + shift)));
    }
  }
  return out;
}

TEST(KmGridTest, MatchesTestingEveryEntry) {
  const int32_t kMin = std::numeric_limits<int32_t>::min();
  const int32_t kMax = std::numeric_limits<int32_t>::max();
  // Scales of both signs, from one pixel per kilometre at 1000 to many entries per pixel, are
  // combined with offsets on and next to the chart's edges. Zero is left out because the reference
  // divides by the scale.
  for (int32_t scale : {1, 3, 7, 16, 25, 333, 999, 1000, 1001, 4999, 100000, kMax, -1, -16, -25, -1000, kMin}) {
    for (int32_t offset : {kMin, -10'000'000, -100000, -4'999'000, -985, -1, 0, 1, 984, 985, 1'000'000, kMax}) {
      for (bool countUp : {true, false}) {
        View view = StartView();
        // A shift other than zero makes the direction count: the lines lie 7 pixels left when
        // counting up and 7 right when counting down.
        view.GridShift = 7;
        view.Scale = scale;
        std::vector<int32_t> columns;
        for (const CanvasCall& c : OfKind(KmGridCalls(view, offset, countUp), CallKind::MoveTo)) {
          columns.push_back(static_cast<int32_t>(c.A));
        }
        EXPECT_EQ(columns, ReferenceKmColumns(view, offset, 985, countUp))
            << "scale " << scale << " offset " << offset << " up " << countUp;
      }
    }
  }
}

TEST(KmGridTest, LabelsAreTheTableEntriesAsWholeNumbers) {
  // Line 0's label is entry 0, written as grid/LabelText.h writes it.
  View view = StartView();
  view.KmPosts[0] = -4987;
  view.KmPosts[1] = 2.5f;
  const CallLog calls = KmGridCalls(view);
  EXPECT_EQ(calls[2], TextOut(0, 10, "-4987"));
  EXPECT_EQ(calls[5], TextOut(40, 10, "2"));
}

struct GridRow {
  int32_t Width;
  int32_t Y;
  std::vector<CanvasCall> Labels;
};

// The lines and labels of a grid: each line runs across the whole width
// and is followed by its labels.
std::vector<GridRow> GridRows(const CallLog& grid, RgbColor color) {
  // These checks do not stop the test, so the rows are still collected after a failure.
  for (const DrawnLine& l : Lines(grid, 0, 0, color)) {
    EXPECT_EQ(l.Color, color);
    EXPECT_EQ(l.X0, 0);
    EXPECT_EQ(l.X1, 985);
    EXPECT_EQ(l.Y0, l.Y1);
  }
  std::vector<GridRow> rows;
  // The grid starts with the pen width 1 that the background stage sets, and a line keeps the last
  // width set before it.
  int32_t width = 1;
  for (const CanvasCall& c : grid) {
    if (c.Kind == CallKind::PenWidth) width = static_cast<int32_t>(c.A);
    if (c.Kind == CallKind::LineTo) rows.push_back({width, static_cast<int32_t>(c.B), {}});
    // A label belongs to the latest line. Text before the first line is dropped.
    if (c.Kind == CallKind::TextOut && !rows.empty()) rows.back().Labels.push_back(c);
  }
  return rows;
}

TEST(SpeedGridTest, LinesAndLabelsAtHeight601) {
  const CallLog grid = FrameCalls(DrawSpeedGrid);
  const std::vector<GridRow> rows = GridRows(grid, clRed);
  ASSERT_EQ(rows.size(), 16u);
  const int32_t wide[] = {2, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 1, 2, 1, 1, 2};
  for (int i = 0; i < 16; ++i) {
    const GridRow& r = rows[static_cast<size_t>(i)];
    EXPECT_EQ(r.Width, wide[i]) << "line " << i;
    EXPECT_EQ(r.Y, 591 - 20 * i) << "line " << i;
    CallLog labels = {TextOut(20 + 50 * i, 585 - 20 * i, std::to_string(10 * i))};
    if (i >= 5 && i % 2 == 1) labels.push_back(TextOut(70, 585 - 20 * i, std::to_string((i - 5) / 2)));
    EXPECT_EQ(r.Labels, labels) << "line " << i;
  }
  // The worked positions.
  EXPECT_EQ(rows[0].Labels[0], TextOut(20, 585, "0"));
  EXPECT_EQ(rows[1].Labels[0], TextOut(70, 565, "10"));
  EXPECT_EQ(rows[15].Y, 291);
  EXPECT_EQ(rows[15].Labels, (CallLog{TextOut(770, 285, "150"), TextOut(70, 285, "5")}));
  // The font turns red before the first label.
  EXPECT_EQ(OfKind(grid, CallKind::FontColor).size(), 16u);
  EXPECT_EQ(grid[5], FontColor(clRed));
}

TEST(TimeGridTest, LinesAndLabelsAtHeight601) {
  const std::vector<GridRow> rows = GridRows(FrameCalls(DrawTimeGrid), clRed);
  ASSERT_EQ(rows.size(), 7u);
  // Lines go up by 30 pixels and only the last is wide. The first label moves 50 pixels right per
  // line and counts in fives, while the second stays at x = 570 and counts in fours. Both stand 6
  // pixels above their line.
  for (int i = 0; i < 7; ++i) {
    const GridRow& r = rows[static_cast<size_t>(i)];
    EXPECT_EQ(r.Width, i == 6 ? 2 : 1) << "line " << i;
    EXPECT_EQ(r.Y, 261 - 30 * i) << "line " << i;
    EXPECT_EQ(r.Labels, (CallLog{TextOut(20 + 50 * i, 255 - 30 * i, std::to_string(5 * i)),
                                 TextOut(570, 255 - 30 * i, std::to_string(4 * i))}))
        << "line " << i;
  }
  EXPECT_EQ(rows[6].Y, 81);
  EXPECT_EQ(rows[6].Labels, (CallLog{TextOut(320, 75, "30"), TextOut(570, 75, "24")}));
}

}  // namespace
}  // namespace lenta::test
