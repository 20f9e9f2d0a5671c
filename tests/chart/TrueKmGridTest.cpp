// The kilometre grid of a calibrated view in a whole redraw: a line at each
// whole true kilometre at the column offset + Round(d(k) / Scale), d(k)
// worked out here from the known mapping, moved by the grid shift presses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/Colors.h"
#include "chart/ReDraw.h"
#include "chart/RenderSettings.h"
#include "tests/chart/StageCalls.h"

namespace lenta::test {
namespace {

struct Line {
  int64_t X;
  std::string Label;
  bool operator==(const Line&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Line& l) { return os << "x " << l.X << " '" << l.Label << "'"; }

// The kilometre lines of a whole redraw: the grey full-height lines with
// their labels, between the background and the red speed grid.
std::vector<Line> KmLinesOfRedraw(const CallLog& calls) {
  size_t i = 0;
  while (i < calls.size() && calls[i] != FontColor(clGray)) ++i;
  std::vector<Line> lines;
  for (++i; i + 2 < calls.size() && calls[i] != PenColor(clRed); i += 3) {
    EXPECT_EQ(calls[i], MoveTo(static_cast<int32_t>(calls[i].A), kChartHeight));
    EXPECT_EQ(calls[i + 1], LineTo(static_cast<int32_t>(calls[i].A), 0));
    EXPECT_EQ(calls[i + 2].Kind, CallKind::TextOut);
    lines.push_back({calls[i].A, calls[i + 2].Text});
  }
  return lines;
}

// A mapping km = Start + Slope * d / 1000 through two points.
struct Mapping {
  long double Start;
  long double Slope;
  long double Metres(long double km) const { return (km - Start) / Slope * 1000; }
};

std::vector<Line> Expected(const Mapping& m, int32_t scale, int32_t offset, int64_t shiftColumns) {
  // Every kilometre whose stretch to the next overlaps the chart.
  std::vector<Line> lines;
  for (int64_t k = -20'000; k <= 20'000; ++k) {
    const long double a = offset + m.Metres(k) / scale;
    const long double b = offset + m.Metres(k + 1) / scale;
    if (std::max(a, b) <= 0 || std::min(a, b) >= kChartWidth) continue;
    lines.push_back({offset + std::llrint(m.Metres(k) / scale) + shiftColumns, std::to_string(k)});
  }
  return lines;
}

CallLog Redraw(const Mapping& m, int32_t scale, int32_t offset, bool countUp, int32_t presses) {
  const Run run = MakeRun({{0, 10}, {90'000, 10}});
  RenderSettings settings;
  settings.Scale = scale;
  settings.Offset = offset;
  settings.CountDown = !countUp;
  settings.StartKm = "12.5";  // its phase does not apply with a calibration
  settings.GridShiftPresses = presses;
  settings.TrueKm = std::make_shared<const Calibration>(
      std::vector<CalibrationPoint>{{10'000, m.Start + m.Slope * 10}, {80'000, m.Start + m.Slope * 80}}, countUp);
  const View view = ViewState(settings);
  RecordingCanvas canvas;
  ReDraw(run, view, canvas, ViewSettings{scale, false, countUp}, offset);
  return canvas.Calls();
}

TEST(TrueKmGrid, StandsAtTheTrueKilometresInARedraw) {
  const struct {
    Mapping m;
    int32_t scale, offset;
    bool countUp;
  } table[] = {
      {{40, 0.97L}, 25, -1500, true},    // 3 % short, from km 40
      {{40, 1.03L}, 7, 33, true},        // 3 % long, the start on the chart
      {{300, -0.98L}, 25, -2000, false},  // counting down
      {{-5, 1.02L}, 40, 100, true},       // through km 0 to negative kilometres
      {{7000, 1.01L}, 1000, 200, true},   // beyond the 5,000 km of the table
      {{12, 1.03L}, -25, 600, true},      // a negative scale runs to the left
  };
  for (const auto& c : table) {
    const std::vector<Line> lines = KmLinesOfRedraw(Redraw(c.m, c.scale, c.offset, c.countUp, 0));
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines, Expected(c.m, c.scale, c.offset, 0)) << c.m.Start << " " << c.scale;
  }
}

TEST(TrueKmGrid, MovesByTheGridShiftPressesAsWithoutACalibration) {
  // '>' moves the lines left counting up and right counting down.
  const Mapping up{40, 0.97L};
  EXPECT_EQ(KmLinesOfRedraw(Redraw(up, 25, -1500, true, 3)), Expected(up, 25, -1500, -3));
  const Mapping down{300, -0.98L};
  EXPECT_EQ(KmLinesOfRedraw(Redraw(down, 25, -2000, false, -2)), Expected(down, 25, -2000, -2));
}

TEST(TrueKmGrid, ThinsOutToPowersOfTenWhenTheViewHoldsTooManyKilometres) {
  // 985 columns of a million metres: about 985,000 kilometres.
  const std::vector<Line> lines = KmLinesOfRedraw(Redraw({0, 1}, 1'000'000, 0, true, 0));
  ASSERT_GT(lines.size(), 1u);
  EXPECT_LE(static_cast<int64_t>(lines.size()), kMostTrueKmLines);
  for (const Line& l : lines) EXPECT_EQ(std::stoll(l.Label) % 10, 0) << l;
}

}  // namespace
}  // namespace lenta::test
