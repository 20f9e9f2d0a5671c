// "Сравнить...": a second run over the window's chart, its title, its
// readout under the crosshair and between the markers.
#include "app/CompareRun.h"

#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "FormFixture.h"
#include "analysis/Compare.h"
#include "app/ChartView.h"
#include "app/CompareHost.h"
#include "app/LoadProgressBar.h"
#include "app/RecordingDocument.h"
#include "app/TOpenDialog.h"
#include "app/RunLoading.h"
#include "app/WindowMessages.h"
#include "chart/Colors.h"
#include "data/Error.h"
#include "data/Loader.h"

namespace lenta::testing {
namespace {

const QString kExample = QStringLiteral(LENTA_SOURCE_DIR "/examples/run.txt");
constexpr uint32_t kOverlay = 0xFF000000u | kComparisonColor;

class CompareRunTest : public FormTest {
 protected:
  // Compares as the dialog's choice would, and waits for the load's end.
  void Compare(const CompareChoice& choice) {
    ASSERT_TRUE(Form.Compare->Open(choice));
    ASSERT_TRUE(WaitForComparison());
  }
  bool WaitForComparison() {
    if (!Form.Compare->Loading()) return true;
    QEventLoop loop;
    bool ended = false;
    QObject::connect(Form.Compare, &CompareRun::Loaded, &loop, [&] {
      ended = true;
      loop.quit();
    });
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    return ended;
  }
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

  Compare({kExample, "0", true, {}});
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
  Compare({kExample, "2", true, {}});  // two kilometres ahead of the main run
  Form.Image1->ShowCrosshair(400, 300);
  EXPECT_TRUE(compare.ReadoutLine().contains(QStringLiteral(" км/ч, Δt "))) << compare.ReadoutLine().toStdString();
  EXPECT_TRUE(compare.Title->text().contains(compare.ReadoutLine()));

  // Counted from the same kilometre, the comparison reads what the main
  // run reads: the same time between the markers, no time lost.
  compare.Remove();
  Compare({kExample, "0", true, {}});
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
  Compare({kExample, "0.37", true, {}});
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
  Compare({kExample, "300", true, {}});
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(Recorder.Reports[0].Message.toStdString(),
            "У основной и сравниваемой поездки нет общего километра (км 0.000–202.313, 300.000–502.313)");
  EXPECT_FALSE(compare.Active());
  EXPECT_FALSE(compare.Title->isVisible());
}

// The comparison loads as Open's load does: on a thread of its own, the
// window's controls waiting and the band's bar showing the bytes read, the
// window painting meanwhile; another load waits for it.
TEST_F(CompareRunTest, TheComparisonLoadsOnAThreadOfItsOwnWithTheBandsProgress) {
  Open(kExample);
  CompareRun& compare = *Form.Compare;
  const std::shared_ptr<const lenta::Run> main = Form.CurrentRun;
  ASSERT_TRUE(compare.Open({kExample, "0", true, {}}));
  EXPECT_TRUE(compare.Loading());
  EXPECT_FALSE(compare.Active());
  EXPECT_FALSE(Form.Button1->isEnabled());
  EXPECT_FALSE(compare.Button->isEnabled());
  EXPECT_FALSE(Form.LoadBar->isHidden());
  // Neither a second comparison nor an Open starts meanwhile.
  EXPECT_FALSE(compare.Open({kExample, "0", true, {}}));
  Form.OpenRecording(kExample);
  EXPECT_FALSE(Form.Loading->Running());
  ASSERT_TRUE(WaitForComparison());
  EXPECT_TRUE(compare.Active());
  EXPECT_EQ(Form.CurrentRun, main);
  EXPECT_TRUE(Form.Button1->isEnabled());
  EXPECT_TRUE(compare.Button->isEnabled());
  EXPECT_TRUE(Form.LoadBar->isHidden());
  EXPECT_EQ(Form.LoadBar->BytesShown(), static_cast<uint64_t>(QFileInfo(kExample).size()));
  EXPECT_GT(OverlayPixels(), 1000);
  EXPECT_TRUE(Recorder.Reports.empty());

  // A file that fails to load is reported with its name, and nothing changes.
  compare.Remove();
  Compare({Folder.filePath(QStringLiteral("missing.txt")), "0", true, {}});
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_TRUE(Recorder.Reports[0].Message.contains(QStringLiteral("File not found")))
      << Recorder.Reports[0].Message.toStdString();
  EXPECT_FALSE(compare.Active());
  EXPECT_TRUE(Form.Button1->isEnabled());
}

// A new start kilometre of the main run makes the comparison anew: at once
// for short runs; for long ones on a thread, the window in use meanwhile,
// the band's busy bar saying so and the trace waiting for it, then drawn
// just as the one made at once.
TEST_F(CompareRunTest, TheComparisonIsMadeAnewOnAThreadWhenTheMainRunsKilometresChange) {
  Open(kExample);
  CompareRun& compare = *Form.Compare;
  Compare({kExample, "0", true, {}});
  auto refreshFrom = [&](const char* km) {
    Form.Edit2->setText(QString::fromLatin1(km));
    Form.Button2Click();
  };
  refreshFrom("3");
  EXPECT_FALSE(compare.Rebuilding());
  const Bitmap atOnce = Picture();
  EXPECT_GT(OverlayPixels(), 1000);
  refreshFrom("0");

  compare.InlineSamples = 0;
  refreshFrom("3");
  ASSERT_TRUE(compare.Rebuilding());
  EXPECT_TRUE(Form.WorkBar->isVisibleTo(&Form));
  EXPECT_EQ(Form.WorkBar->text(), QStringLiteral("Сравнение…"));
  EXPECT_TRUE(Form.Button1->isEnabled());
  EXPECT_EQ(OverlayPixels(), 0);
  Form.Image1->ShowCrosshair(400, 300);
  EXPECT_TRUE(compare.ReadoutLine().isEmpty());
  QEventLoop loop;
  bool rebuilt = false;
  QObject::connect(&compare, &CompareRun::Rebuilt, &loop, [&] {
    rebuilt = true;
    loop.quit();
  });
  QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_TRUE(rebuilt);
  EXPECT_FALSE(compare.Rebuilding());
  EXPECT_FALSE(Form.WorkBar->isVisibleTo(&Form));
  EXPECT_TRUE(Picture().Pixels == atOnce.Pixels);
  Form.Image1->ShowCrosshair(400, 300);
  EXPECT_TRUE(compare.ReadoutLine().contains(QStringLiteral(", Δt "))) << compare.ReadoutLine().toStdString();

  // Removed while it is made anew, nothing of it is drawn.
  refreshFrom("0");
  ASSERT_TRUE(compare.Rebuilding());
  compare.Remove();
  EXPECT_FALSE(compare.Rebuilding());
  EXPECT_FALSE(Form.WorkBar->isVisibleTo(&Form));
  QTest::qWait(200);
  EXPECT_EQ(OverlayPixels(), 0);
  EXPECT_TRUE(Recorder.Reports.empty());
}

// The other run's calibration comes with the comparison, and comparing with
// only the main run calibrated is said before anything is drawn.
TEST_F(CompareRunTest, TheOtherRunTakesItsOwnCalibrationAndAnUncalibratedOneIsSaidFirst) {
  Open(kExample);
  CompareRun& compare = *Form.Compare;
  Form.SetCalibrationPoints({{0, 40, 0}, {100'000, 141.5L, 0}});
  ASSERT_NE(Form.CurrentView.TrueKm, nullptr);
  const QString calibration = WriteFile(QStringLiteral("other.csv"), "distance_m,km\n0,40\n100000,141.5\n");
  Form.OpenDialog1.Runner = [](TOpenDialog& dialog, QWidget*) {
    dialog.FileName = kExample;
    return true;
  };
  std::optional<CompareChoice> choice;
  compare.AskChoice = [&](const CompareChoice& proposed) {
    EXPECT_EQ(proposed.FileName, kExample);
    EXPECT_TRUE(proposed.CalibrationFile.isEmpty());
    return choice;
  };
  QStringList warnings;
  bool compareAnyway = false;
  compare.ConfirmUncalibrated = [&](const QString& warning) {
    warnings += warning;
    return compareAnyway;
  };
  auto press = [&] {
    compare.ButtonClick();
    ASSERT_TRUE(WaitForComparison());
  };

  // Without a calibration for the other run: said, and called off.
  choice = CompareChoice{kExample, "40", true, {}};
  Drawn.clear();
  press();
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(
      warnings[0].startsWith(QStringLiteral("Основная поездка привязана к истинным километрам, а сравниваемая — нет")))
      << warnings[0].toStdString();
  EXPECT_FALSE(compare.Active());
  EXPECT_TRUE(Drawn.empty());
  // Compared all the same: its recorded kilometres lie off the main run's.
  compareAnyway = true;
  press();
  ASSERT_TRUE(compare.Active());
  Form.Image1->ShowCrosshair(600, 300);
  EXPECT_FALSE(compare.ReadoutLine().endsWith(QStringLiteral(", Δt 0.0 с"))) << compare.ReadoutLine().toStdString();
  compare.Remove();

  // With the same calibration as the main run's, the same run reads the same.
  choice->CalibrationFile = calibration;
  press();
  EXPECT_EQ(warnings.size(), 2);
  ASSERT_TRUE(compare.Active());
  EXPECT_EQ(compare.Caption(), QStringLiteral("Сравнение: run.txt (км 40, возрастает, привязка other.csv)"));
  Form.Image1->ShowCrosshair(600, 300);
  EXPECT_TRUE(compare.ReadoutLine().endsWith(QStringLiteral(", Δt 0.0 с"))) << compare.ReadoutLine().toStdString();
  for (const ErrorReport& report : Recorder.Reports) ADD_FAILURE() << report.Message.toStdString();
  Recorder.Reports.clear();
  compare.Remove();

  // A calibration that does not fit the other run is refused, naming it.
  choice->CalibrationFile = WriteFile(QStringLiteral("beyond.csv"), "distance_m,km\n0,40\n950000,991\n");
  press();
  EXPECT_FALSE(compare.Active());
  ASSERT_EQ(Recorder.Reports.size(), 1u) << Recorder.Reports[0].Message.toStdString();
  EXPECT_TRUE(Recorder.Reports[0].Message.contains(
      QStringLiteral("Место привязки 950000 м лежит вне записи (сравниваемая запись run.txt)")))
      << Recorder.Reports[0].Message.toStdString();
}

// A window of its own, not the main one: what the comparison asks of it.
class FakeCompareHost final : public CompareHost {
 public:
  FakeCompareHost() { chart.resize(400, 200); }
  QWidget& HostWindow() override { return window; }
  ChartView& Chart() override { return chart; }
  QWidget* CompareTabBefore() override { return &before; }
  LoadProgressBar& Bar() override { return bar; }
  const TOpenDialog& RecordingDialog() const override { return dialog; }
  bool MainLoadRunning() const override { return mainLoading; }
  bool RunCommandsEnabled() const override { return commands; }
  const KmCounting& LabelsKm() const override { return km; }
  const View& ShownView() const override { return view; }
  void PauseForLoad(bool paused) override { pauses.push_back(paused); }
  void ShowWork(const QString&, bool) override {}
  void ReDrawAtScroll() override { ++redraws; }

  QWidget window;
  ChartView chart{&window};
  QWidget before{&window};
  LoadProgressBar bar{&window};
  TOpenDialog dialog;
  bool mainLoading = false;
  bool commands = true;
  KmCounting km = KmCountingOf("0", true);
  View view;
  std::vector<bool> pauses;
  int redraws = 0;
};

// The comparison needs only its host and the document: the host's controls
// wait while the other run loads, and it is drawn again once compared.
TEST(CompareRunHostTest, ComparesForAnyHostWithTheDocumentsRun) {
  ReportRecorder recorder;
  FakeCompareHost host;
  host.view.Scale = 10;
  RecordingDocument document;
  document.CurrentRun = InstallRun(LoadRecordingFile(QFile::encodeName(kExample).toStdString()));
  CompareRun compare(host, document);
  compare.AfterRedraw(0);
  EXPECT_TRUE(compare.Button->isEnabled());
  host.commands = false;
  compare.AfterRedraw(0);
  EXPECT_FALSE(compare.Button->isEnabled());

  // While the host loads its own run, nothing starts.
  host.mainLoading = true;
  EXPECT_FALSE(compare.Open({kExample, "0", true, {}}));
  EXPECT_TRUE(host.pauses.empty());
  host.mainLoading = false;

  QEventLoop loop;
  QObject::connect(&compare, &CompareRun::Loaded, &loop, &QEventLoop::quit);
  ASSERT_TRUE(compare.Open({kExample, "0", true, {}}));
  QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(compare.Active());
  EXPECT_EQ(host.pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(host.redraws, 1);
  EXPECT_EQ(compare.Caption(), QStringLiteral("Сравнение: run.txt (км 0, возрастает)"));
  EXPECT_TRUE(recorder.Reports.empty());
}

}  // namespace
}  // namespace lenta::testing
