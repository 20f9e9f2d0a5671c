// Generated runs whose true kilometre is known, calibrated through points
// at three of their places, and what reads the kilometre then: the
// function at every sample, the readout, the go-to, the measurement and the
// events.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <string>

#include "analysis/CalibrationFile.h"
#include "analysis/Events.h"
#include "analysis/GoTo.h"
#include "analysis/Measure.h"
#include "analysis/Readout.h"
#include "chart/View.h"
#include "data/Run.h"
#include "tests/analysis/TrueKmRuns.h"

namespace lenta {
namespace {

using test::GeneratedRun;
using test::KnownMapping;

// The points of a calibration file of `kind` at samples `a`, `b` and `c`,
// each with its true kilometre by the known mapping.
std::string PointsAt(const lenta::Run& run, const KnownMapping& truth, PlaceKind kind, int32_t a, int32_t b,
                     int32_t c) {
  static constexpr const char* kHeaders[] = {"sample,km\n", "time,km\n", "distance_m,km\n"};
  std::string text = kHeaders[static_cast<int>(kind)];
  for (int32_t i : {a, b, c}) {
    const TSample& s = run.Samples[static_cast<size_t>(i)];
    char buf[64];
    switch (kind) {
      case PlaceKind::Sample:
        text += std::to_string(i);
        break;
      case PlaceKind::Time:
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s.Minutes / 60, s.Minutes % 60, s.Seconds);
        text += buf;
        break;
      case PlaceKind::Distance:
        text.append(buf, std::to_chars(buf, buf + sizeof buf, s.Distance).ptr);
        break;
    }
    text += ',';
    text.append(buf, std::to_chars(buf, buf + sizeof buf, static_cast<double>(truth.Km(s.Distance))).ptr);
    text += '\n';
  }
  return text;
}

struct MappingCase {
  const char* Name;
  KnownMapping Truth;
  PlaceKind Kind;
  bool StepsBack;
};

class TrueKm : public ::testing::TestWithParam<MappingCase> {};

TEST_P(TrueKm, IsWithinAMetreOfTheKnownMappingAtEverySample) {
  MappingCase c = GetParam();
  const lenta::Run run = GeneratedRun(c.StepsBack);
  const int32_t n = run.SampleCount;
  // The slope changes at the middle sample of the run, one of the points.
  if (c.Truth.SlopeAfter != 0) c.Truth.Knee = run.Samples[static_cast<size_t>(n / 2)].Distance;
  const std::string text = PointsAt(run, c.Truth, c.Kind, n / 10, n / 2, n - 2);
  const std::shared_ptr<const Calibration> trueKm = CalibrationOf(ParseCalibration(text), run, true);
  EXPECT_EQ(trueKm->CountsUp(), c.Truth.Slope > 0);
  KmCounting counting;
  counting.TrueKm = trueKm;
  Calibration::Cursor cursor;
  for (int32_t i = 1; i < n; ++i) {
    const float d = run.Samples[static_cast<size_t>(i)].Distance;
    ASSERT_NEAR(static_cast<double>(trueKm->KmAt(d)), static_cast<double>(c.Truth.Km(d)), 1e-3) << i;
    ASSERT_NEAR(counting.KmOf(d), static_cast<double>(c.Truth.Km(d)), 1e-3) << i;
    // The walk of the events' limits, in double along the run.
    ASSERT_NEAR(counting.KmOf(d, cursor), counting.KmOf(d), 1e-9) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mappings, TrueKm,
    ::testing::Values(MappingCase{"ThreePercentShortAndAnOffset", {40, 0.97L, 0, 0}, PlaceKind::Sample, false},
                      MappingCase{"ThreePercentLongByTime", {-12.5L, 1.03L, 0, 0}, PlaceKind::Time, false},
                      MappingCase{"SlopeChangesAtOnePlace", {100, 1.02L, 0.98L, 0}, PlaceKind::Distance, false},
                      MappingCase{"CountingDown", {300, -0.99L, 0, 0}, PlaceKind::Sample, false},
                      MappingCase{"ARunThatStepsBack", {5, 1.01L, 0, 0}, PlaceKind::Distance, true}),
    [](const ::testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.Name); });

// A view at 25 metres per pixel whose kilometres are 40 + 1.03 * d / 1000,
// beyond the 5,000 km of the table once the offset is large.
struct CalibratedView {
  explicit CalibratedView(Extended startKm) {
    view.Scale = 25;
    view.TrueKm = std::make_shared<const Calibration>(
        std::vector<CalibrationPoint>{{0, startKm}, {100'000, startKm + 103}}, true);
    KmInitView(view, view.Scale, "0", true);
  }
  KmGrid Grid(int32_t offset = 0) const { return KmGrid(view, view.Scale, GridViewOf(view, offset, true)); }
  View view;
};

TEST(TrueKmReading, TheReadoutAndTheGoToReadTheTrueKilometreWithNoCeiling) {
  const lenta::Run run = GeneratedRun(false);
  for (const Extended start : {40.0L, 7000.0L}) {
    const CalibratedView v(start);
    const KmGrid grid = v.Grid(-400);
    for (const int64_t x : {0, 123, 984}) {
      const Extended metres = (static_cast<Extended>(x) + 400) * 25;
      EXPECT_EQ(grid.MetresAt(x), std::llround(static_cast<double>((start + metres * 1.03L / 1000) * 1000)));
    }
    // Going to a kilometre finds the place the readout reads it at.
    const Extended km = start + 10.3L;
    const std::optional<Extended> place = PlaceOfKm(run, v.Grid(), km * 1000);
    ASSERT_TRUE(place.has_value()) << start;
    EXPECT_NEAR(static_cast<double>(*place), 10'000, 1e-6);
    EXPECT_EQ(v.Grid().MetresAt(400), std::llround(static_cast<double>(km * 1000)));
  }
}

TEST(TrueKmReading, TheMeasurementIsTheTrueDistanceBesideTheRecordedOne) {
  const lenta::Run run = GeneratedRun(false);
  const CalibratedView v(40);
  const Measurement m = MeasureBetween(run, 25, 1000, 11'000, v.view.TrueKm.get());
  EXPECT_NEAR(static_cast<double>(m.Metres), 10'300, 1e-6);
  EXPECT_NEAR(static_cast<double>(m.RecordedMetres), 10'000, 1e-9);
  EXPECT_EQ(MeasurementTexts(m).Distance, "10.300");
}

TEST(TrueKmReading, EventsCarryTheTrueKilometre) {
  const lenta::Run run = GeneratedRun(false);
  const CalibratedView v(40);
  EventSettings settings;
  settings.Km.TrueKm = v.view.TrueKm;
  // The whole run one stop, and a gap where the clock is set back an hour.
  settings.Thresholds.StopSpeed = 1000;
  lenta::Run gapped = run;
  for (size_t i = 1000; i < gapped.Samples.size(); ++i) gapped.Samples[i].Minutes += 60;
  const std::vector<Event> events = FindEvents(gapped.Samples, settings);
  ASSERT_GE(events.size(), 2u);
  for (const Event& e : events) {
    EXPECT_NEAR(e.StartKm, 40 + e.StartMetres * 1.03 / 1000, 1e-6);
    EXPECT_NEAR(e.EndKm, 40 + e.EndMetres * 1.03 / 1000, 1e-6);
  }
}

}  // namespace
}  // namespace lenta
