// "Привязка...": the true kilometre set at the markers, listed, removed,
// cleared, saved and loaded, and the chart, the readout and the
// measurement following at once.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>
#include <vector>

#include "app/CalibrationWindow.h"
#include "tests/app/FormFixture.h"

namespace lenta::testing {
namespace {

// A row of the chart that only the kilometre lines cross there.
constexpr int kRow = 150;

class CalibrationWindowTest : public FormTest {
 protected:
  void SetUp() override {
    // About 19 km, so that both markers stand on it.
    Open(WriteFile("run.txt", SteadyRun(1500, 10)));
    Form.CalibrationButton->click();
    ASSERT_NE(Form.TrueKmWindow, nullptr);
    Window = Form.TrueKmWindow;
  }

  // Ties a marker at column x of the chart to a kilometre.
  void Tie(Marker marker, int x, const char* km) {
    Form.SetMarker(marker, static_cast<Extended>(x + Form.CurrentView.ScrollOffset) * Form.CurrentView.Scale);
    (marker == Marker::A ? Window->KmA : Window->KmB)->setText(QString::fromUtf8(km));
    (marker == Marker::A ? Window->SetA : Window->SetB)->click();
  }

  // The columns of the whole kilometres of `km` (recorded metres to true
  // kilometres) within the chart, at 25 m per pixel from offset 0.
  template <class Km>
  static std::vector<int> TrueColumns(Km km) {
    std::vector<int> columns;
    for (int k = -100; k <= 200; ++k) {
      // The recorded distance of k by bisection of the increasing function.
      double lo = -1e7, hi = 1e7;
      for (int i = 0; i < 200; ++i) (km((lo + hi) / 2) < k ? lo : hi) = (lo + hi) / 2;
      const long x = std::lrint(lo / 25);
      if (x >= 0 && x < 985 && !IsMarkerColumn(static_cast<int>(x))) columns.push_back(static_cast<int>(x));
    }
    return columns;
  }

  // The markers stand at columns 200 and 600, over the lines there.
  static bool IsMarkerColumn(int x) { return x == 200 || x == 600; }
  std::vector<int> LineColumns() const {
    std::vector<int> columns = GreyColumns(kRow);
    std::erase_if(columns, IsMarkerColumn);
    return columns;
  }

  CalibrationWindow* Window = nullptr;
};

TEST_F(CalibrationWindowTest, MarkersSetTheTrueKilometreAndEverythingFollows) {
  const std::vector<int> plain = LineColumns();
  // One point: a shift, 1 km per 1,000 m from km 100 at column 200.
  Tie(Marker::A, 200, "100");
  ASSERT_EQ(Window->Points().Entries.size(), 1u);
  ASSERT_NE(Form.CurrentView.TrueKm, nullptr);
  EXPECT_EQ(LineColumns(), TrueColumns([](double d) { return 100 + (d - 5000) / 1000; }));
  // Two points: 10.5 true km over 400 columns (10 km recorded).
  Tie(Marker::B, 600, "110,5");
  ASSERT_EQ(Window->Table->rowCount(), 2);
  EXPECT_EQ(Window->Table->item(1, 2)->text(), QStringLiteral("110.500"));
  EXPECT_EQ(LineColumns(), TrueColumns([](double d) { return 100 + (d - 5000) * 1.05 / 1000; }));
  EXPECT_EQ(Form.ShownMeasurement().Distance, "10.500");
  Form.Image1MouseMove(400, 300);
  EXPECT_EQ(Form.ShownReadout().Km, "105.250");
  // Removing a point and clearing go back step by step to the plain grid.
  Window->Table->setCurrentCell(1, 0);
  Window->RemoveButton->click();
  EXPECT_EQ(LineColumns(), TrueColumns([](double d) { return 100 + (d - 5000) / 1000; }));
  Window->ClearButton->click();
  EXPECT_EQ(Form.CurrentView.TrueKm, nullptr);
  EXPECT_EQ(LineColumns(), plain);
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(CalibrationWindowTest, ARefusedPointIsReportedAndLeavesThePoints) {
  Tie(Marker::A, 200, "100");
  const std::vector<int> before = LineColumns();
  Tie(Marker::B, 200, "101");  // the same place twice
  Tie(Marker::B, 600, "abc");
  ASSERT_EQ(Recorder.Reports.size(), 2u);
  EXPECT_EQ(Recorder.Reports[0].Message,
            QStringLiteral("Точка 2 привязки стоит на том же пройденном пути, что и другая."));
  EXPECT_EQ(Recorder.Reports[1].Message, QStringLiteral("'abc' — не километр."));
  EXPECT_EQ(Window->Points().Entries.size(), 1u);
  EXPECT_EQ(LineColumns(), before);
}

TEST_F(CalibrationWindowTest, PointsAreSavedAndLoadedAndANewRunDropsThem) {
  Tie(Marker::A, 200, "100");
  Tie(Marker::B, 600, "110.5");
  const std::vector<int> tied = LineColumns();
  const QString file = Folder.filePath("calibration.csv");
  Window->SaveDialogRunner = [file](QWidget*) { return file; };
  Window->SaveButton->click();
  Window->ClearButton->click();
  Window->LoadDialog.Runner = [file](TOpenDialog& dialog, QWidget*) {
    dialog.FileName = file;
    return true;
  };
  Window->LoadButton->click();
  EXPECT_EQ(Window->Points().Entries.size(), 2u);
  EXPECT_EQ(LineColumns(), tied);
  Open(WriteFile("other.txt", SteadyRun(1500, 10)));
  EXPECT_EQ(Form.CurrentView.TrueKm, nullptr);
  EXPECT_EQ(Window->Table->rowCount(), 0);
  EXPECT_TRUE(Recorder.Reports.empty());
}

}  // namespace
}  // namespace lenta::testing
