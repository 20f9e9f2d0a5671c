// "Печать...": the stretch to print chosen in the preview's tool bar, and
// the millimetres per kilometre that stay in sight there.
#include "app/PrintPreview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolBar>
#include <set>
#include <utility>
#include <vector>

#include "FormFixture.h"
#include "app/MmPerKmBox.h"
#include "data/Error.h"
#include "scale/KmInit.h"
#include "tests/export/PopplerTools.h"

namespace lenta::testing {
namespace {

const QString kExampleRun = QStringLiteral(LENTA_SOURCE_DIR "/examples/run.txt");

// The pages lenta-cli print gives the run between two places on A4 in
// landscape, counting up from km 0.
PrintLayout CliLayout(const Run& run, int32_t hundredths, const PrintRange& range) {
  const PrintSheet sheet = SheetOf(*PaperOfName("A4"), false);
  View view;
  view.Scale = PrintScale(hundredths, sheet);
  KmInit(view, view.Scale, "0", true);
  return LayoutPrint(run, view, sheet, hundredths, range, true);
}

// Each choice prints the pages of its stretch: the whole run, the markers'
// (B before A is the same stretch), the chart's 985 columns at 25 m per
// pixel from scroll position 1000.
TEST_F(FormTest, ThePrintsStretchIsChosenInThePreview) {
  Open(kExampleRun);
  Form.ScrollBar1->setValue(1000);
  constexpr int32_t kHundredths = 5000;
  Form.Print.HundredthsPerKm = kHundredths;
  const lenta::Run& run = *Form.CurrentRun;
  const PrintLayout whole = CliLayout(run, kHundredths, {});
  const PrintLayout markers = CliLayout(run, kHundredths, {{}, {}, 20'000, 50'000});
  const PrintLayout visible = CliLayout(run, kHundredths, {{}, {}, 25'000, 49'600});
  ASSERT_EQ(markers.Scale, 5);
  EXPECT_EQ(markers.FirstColumn, 4000);
  EXPECT_EQ(markers.LastColumn, 10'000);
  EXPECT_EQ(visible.FirstColumn, 5000);
  EXPECT_EQ(visible.LastColumn, 9920);
  ASSERT_EQ(std::set<int64_t>({whole.PageCount, markers.PageCount, visible.PageCount}).size(), 3u);

  std::vector<std::pair<int, bool>> seen;  // pages, whether the markers' choice is offered
  Form.Print.Runner = [&](QPrintPreviewDialog& dialog) {
    dialog.show();
    auto* preview = dialog.findChild<QPrintPreviewWidget*>();
    auto* stretch = dialog.findChild<QComboBox*>(QStringLiteral("printStretch"));
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(stretch, nullptr);
    ASSERT_EQ(stretch->count(), 3);
    EXPECT_EQ(stretch->itemText(0), QStringLiteral("Вся запись"));
    EXPECT_EQ(stretch->itemText(1), QStringLiteral("Участок A–B"));
    EXPECT_EQ(stretch->itemText(2), QStringLiteral("Видимый участок"));
    EXPECT_FALSE(stretch->toolTip().isEmpty());
    const bool offered = qobject_cast<QStandardItemModel*>(stretch->model())->item(1)->isEnabled();
    QApplication::processEvents();
    preview->updatePreview();
    seen.emplace_back(preview->pageCount(), offered);
    for (int choice : {1, 2, 0}) {
      if (choice == 1 && !offered) continue;
      stretch->setCurrentIndex(choice);
      seen.emplace_back(preview->pageCount(), offered);
    }
    dialog.close();
  };
  const int wholePages = static_cast<int>(whole.PageCount);
  Form.SetMarker(Marker::A, 50'000);
  Form.Button6->click();
  EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{
                      {wholePages, false}, {static_cast<int>(visible.PageCount), false}, {wholePages, false}}));
  seen.clear();
  Form.SetMarker(Marker::B, 20'000);
  // The position did not change: the markers' redraws keep the view.
  ASSERT_EQ(Form.ScrollBar1->value(), 1000);
  Form.Button6->click();
  EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{wholePages, true},
                                                     {static_cast<int>(markers.PageCount), true},
                                                     {static_cast<int>(visible.PageCount), true},
                                                     {wholePages, true}}));
  EXPECT_TRUE(Recorder.Reports.empty());

  // The choice is kept for the next print, and it is what is painted.
  Form.Print.Stretch = PrintStretch::Markers;
  View printView;
  const PrintLayout laid = Form.Print.Layout(Form.Snapshot(), whole.Sheet, printView);
  EXPECT_EQ(laid.FirstColumn, markers.FirstColumn);
  EXPECT_EQ(laid.LastColumn, markers.LastColumn);
  EXPECT_EQ(laid.PageCount, markers.PageCount);
}

// The markers' stretch on paper is that stretch alone, the rest of the page
// blank; markers at one place are an empty stretch, refused in the window's
// words.
TEST_F(FormTest, TheMarkersStretchIsPrintedAloneAndAnEmptyOneRefused) {
  Open(kExampleRun);
  Form.Print.HundredthsPerKm = kDefaultHundredthsPerKm;
  Form.Print.Stretch = PrintStretch::Markers;
  Form.SetMarker(Marker::A, 25'130);
  Form.SetMarker(Marker::B, 20'000);
  QPrinter printer(QPrinter::HighResolution);
  printer.setFullPage(true);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Landscape);
  const std::string pdf = Folder.filePath(QStringLiteral("tape.pdf")).toStdString();
  printer.setOutputFileName(QString::fromStdString(pdf));
  ASSERT_EQ(Form.Print.PaintPages(Form.Snapshot(), printer), 1);
  ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf)));
  // 4 pixels per millimetre; the stretch is 51.3 mm wide.
  const lenta::Bitmap page =
      test::RasterisePage(pdf, 1, 101.6, Folder.filePath(QStringLiteral("page")).toStdString());
  ASSERT_GT(page.Width, 0);
  const auto column = [](double mm) { return static_cast<int32_t>(mm * 4); };
  int32_t inkBefore = 0;
  int32_t inkAfter = 0;
  for (int32_t y = column(kPrintMarginMm + kHeaderHeightMm + 1); y < column(200); ++y) {
    inkBefore += page.At(column(kPrintMarginMm + 50), y) != 0xFFFFFFFFu;
    for (int32_t x = column(kPrintMarginMm + 52); x < page.Width; ++x) inkAfter += page.At(x, y) != 0xFFFFFFFFu;
  }
  EXPECT_GT(inkBefore, 100);
  EXPECT_EQ(inkAfter, 0);

  Form.SetMarker(Marker::B, 25'130);
  QPrinter again(QPrinter::HighResolution);
  again.setOutputFileName(Folder.filePath(QStringLiteral("empty.pdf")));
  try {
    Form.Print.PaintPages(Form.Snapshot(), again);
    ADD_FAILURE() << "printed";
  } catch (const Error& e) {
    EXPECT_EQ(e.Message().rfind("Выбранный участок пуст: оба его конца у км 25.", 0), 0u) << e.Message();
  }
}

// The field stands first in the tool bar with a tooltip, and stays in
// sight when a narrow dialog sends the bar's last buttons to its menu.
TEST_F(FormTest, TheMillimetresStayInTheToolBar) {
  Open(kExampleRun);
  Form.Print.Runner = [&](QPrintPreviewDialog& dialog) {
    dialog.show();
    auto* tools = dialog.findChild<QToolBar*>();
    auto* field = dialog.findChild<MmPerKmBox*>(QStringLiteral("mmPerKm"));
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->parentWidget(), tools);
    EXPECT_TRUE(field->toolTip().contains(QStringLiteral("миллиметров бумаги на километр")));
    const QList<QAction*> actions = tools->actions();
    ASSERT_GE(actions.size(), 3);
    EXPECT_EQ(tools->widgetForAction(actions[1]), field);
    for (int width : {1200, 420}) {
      dialog.resize(width, 500);
      QApplication::processEvents();
      EXPECT_TRUE(field->isVisible()) << width;
    }
    EXPECT_FALSE(tools->widgetForAction(actions.back())->isVisible());
    dialog.close();
  };
  Form.Button6->click();
  EXPECT_TRUE(Recorder.Reports.empty());
}

}  // namespace
}  // namespace lenta::testing
