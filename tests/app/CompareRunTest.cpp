// "Сравнить...": a second run over the window's chart, its title, its
// readout under the crosshair and between the markers.
#include "app/CompareRun.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "FormFixture.h"
#include "analysis/Compare.h"
#include "app/WindowMessages.h"
#include "chart/Colors.h"
#include "data/Error.h"

namespace lenta::testing {
namespace {

const QString kExample = QStringLiteral(LENTA_SOURCE_DIR "/examples/run.txt");
constexpr uint32_t kOverlay = 0xFF000000u | kComparisonColor;

class CompareRunTest : public FormTest {
 protected:
  int64_t OverlayPixels() const {
    int64_t n = 0;
    for (uint32_t p : Picture().Pixels) n += p == kOverlay;
    return n;
  }
};

TEST_F(CompareRunTest, TheSameRunLiesOverTheChartUntilItIsRemoved) {
  CompareRun& compare = *Form.Compare;
  EXPECT_FALSE(compare.Button->isEnabled());
  Open(kExample);
  ASSERT_TRUE(Recorder.Reports.empty());
  EXPECT_TRUE(compare.Button->isEnabled());
  const Bitmap plain = Picture();

  compare.Open(kExample, "0", true);
  EXPECT_TRUE(compare.Active());
  EXPECT_TRUE(compare.Button->isChecked());
  EXPECT_EQ(compare.Caption(), QStringLiteral("Сравнение: run.txt (км 0, возрастает)"));
  EXPECT_TRUE(compare.Title->isVisible() || !Form.isVisible());
  EXPECT_TRUE(compare.Title->text().startsWith(compare.Caption()));
  // Only the speed trace's pixels change, to the comparison's colour.
  int64_t changed = 0;
  for (size_t i = 0; i < plain.Pixels.size(); ++i) {
    if (Picture().Pixels[i] == plain.Pixels[i]) continue;
    ++changed;
    ASSERT_EQ(Picture().Pixels[i], kOverlay) << i;
  }
  EXPECT_GT(changed, 1000);

  // A second press removes it.
  compare.Button->click();
  EXPECT_FALSE(compare.Active());
  EXPECT_FALSE(compare.Button->isChecked());
  EXPECT_EQ(OverlayPixels(), 0);
  EXPECT_TRUE(Picture().Pixels == plain.Pixels);
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(CompareRunTest, TheCrosshairAndTheMarkersReadTheComparison) {
  Open(kExample);
  CompareRun& compare = *Form.Compare;
  compare.Open(kExample, "2", true);  // two kilometres ahead of the main run
  Form.Image1->ShowCrosshair(400, 300);
  EXPECT_TRUE(compare.ReadoutLine().contains(QStringLiteral(" км/ч, Δt "))) << compare.ReadoutLine().toStdString();
  EXPECT_TRUE(compare.Title->text().contains(compare.ReadoutLine()));

  // Counted from the same kilometre, the comparison reads what the main
  // run reads: the same time between the markers, no time lost.
  compare.Remove();
  compare.Open(kExample, "0", true);
  Form.Image1->ShowCrosshair(400, 300);
  EXPECT_TRUE(compare.ReadoutLine().endsWith(QStringLiteral(", Δt 0.0 с"))) << compare.ReadoutLine().toStdString();
  Form.SetMarker(Marker::A, 2000);
  Form.SetMarker(Marker::B, 9000);
  const MeasurementText main = Form.ShownMeasurement();
  EXPECT_EQ(compare.MeasureLine(), QStringLiteral("A–B: %1, средняя %2 км/ч")
                                       .arg(QString::fromStdString(main.Time), QString::fromStdString(main.Average)));
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(CompareRunTest, TheReadoutsTimeLostIsTheTablesAtTheSameKilometre) {
  // The other run starts at km 0.37: both count from there, so at km 5 the
  // crosshair reads the Δt of lenta-cli compare's row at km 5.
  Open(kExample);
  CompareRun& compare = *Form.Compare;
  compare.Open(kExample, "0.37", true);
  const int32_t scale = Form.CurrentView.Scale;
  Form.Image1->ShowCrosshair(Form.CurrentView.ScrollOffset + 5000 / scale, 300);
  const QString line = compare.ReadoutLine();
  const qsizetype at = line.indexOf(QStringLiteral("Δt "));
  ASSERT_GE(at, 0) << line.toStdString();
  bool read = false;
  const double shown = line.mid(at + 3).section(QLatin1Char(' '), 0, 0).toDouble(&read);
  ASSERT_TRUE(read) << line.toStdString();

  const PassageTable main(*Form.CurrentRun, Form.LabelsKm());
  const PassageTable other(*Form.CurrentRun, {0.37, true, nullptr});
  const std::optional<CompareRow> row = RowAt(main, other, 0.37, 5);
  ASSERT_TRUE(row);
  EXPECT_GT(std::fabs(row->Delta), 1);
  EXPECT_NEAR(shown, row->Delta, 0.05) << line.toStdString();
  const std::vector<CompareRow> rows = CompareRuns(main, other, 1);
  EXPECT_EQ(std::find_if(rows.begin(), rows.end(), [](const CompareRow& r) { return r.Km == 5; })->Delta, row->Delta);
}

TEST_F(CompareRunTest, ARunWithNoKilometreInCommonIsRefused) {
  Open(kExample);
  CompareRun& compare = *Form.Compare;
  try {
    compare.Open(kExample, "300", true);
    ADD_FAILURE() << "not refused";
  } catch (const Error& e) {
    EXPECT_EQ(e.Id(), MessageId::RunsNothingInCommon);
    EXPECT_EQ(WindowMessage(e), "У основной и сравниваемой поездки нет общего километра (км 0.000–202.313, "
                                "300.000–502.313)");
  }
  EXPECT_FALSE(compare.Active());
  EXPECT_FALSE(compare.Title->isVisible());
}

}  // namespace
}  // namespace lenta::testing
