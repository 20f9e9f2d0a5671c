// "Печать..." and Ctrl+S: the print preview of the run's pages, and the
// view saved as PNG, PDF or SVG through the writers of lenta-cli.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <QXmlStreamReader>

#include "FormFixture.h"
#include "app/MmPerKmBox.h"
#include "chart/ReDraw.h"
#include "export/PngFile.h"

namespace lenta::testing {
namespace {

const QString kExampleRun = QStringLiteral(LENTA_SOURCE_DIR "/examples/run.txt");

// Ctrl+S as the user presses it, on the window made active.
void PressCtrlS(TForm1& form) {
  form.show();
  QApplication::setActiveWindow(&form);
  QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
}

// Counts the lines a chart draws, LineTo calls that move the pen, of the
// 1-pixel pen and of wider ones.
class LineCounter final : public Canvas {
 public:
  int64_t ThinLines = 0;
  int64_t WideLines = 0;
  void SetPenColor(RgbColor) override {}
  void SetPenWidth(int32_t width) override { width_ = width; }
  void SetBrushColor(RgbColor) override {}
  void SetBrushStyle(BrushMode) override {}
  void SetFontColor(RgbColor) override {}
  void FillRect(int32_t, int32_t, int32_t, int32_t) override {}
  void MoveTo(int32_t x, int32_t y) override {
    x_ = x;
    y_ = y;
  }
  void LineTo(int32_t x, int32_t y) override {
    if (x != x_ || y != y_) ++(width_ <= 1 ? ThinLines : WideLines);
    MoveTo(x, y);
  }
  void TextOut(int32_t, int32_t, std::string_view) override {}
  int32_t Width() const override { return 985; }
  int32_t Height() const override { return 601; }

 private:
  int32_t x_ = 0, y_ = 0, width_ = 1;
};

TEST_F(FormTest, PrintButtonStandsInTheFreeBand) {
  EXPECT_EQ(Form.Button6->text(), QStringLiteral("Печать..."));
  EXPECT_EQ(Form.Button6->geometry(), QRect(603, 664, 77, 25));
}

// The 202 km example run takes the pages lenta-cli print gives it on A4 in
// landscape: 8 at 10 mm per km, 4 at 5 once the field says so.
TEST_F(FormTest, PrintPreviewLaysOutThePagesOfThePrint) {
  Open(kExampleRun);
  ASSERT_TRUE(Recorder.Reports.empty());
  std::vector<int> pages;
  Form.Print.Runner = [&](QPrintPreviewDialog& dialog) {
    dialog.show();
    auto* preview = dialog.findChild<QPrintPreviewWidget*>();
    auto* field = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("mmPerKm"));
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->value(), 10.0);
    QApplication::processEvents();
    preview->updatePreview();
    pages.push_back(preview->pageCount());
    field->setValue(5);
    pages.push_back(preview->pageCount());
    EXPECT_EQ(preview->orientation(), QPageLayout::Landscape);
    dialog.close();
  };
  Form.Button6->click();
  EXPECT_EQ(pages, (std::vector<int>{8, 4}));
  EXPECT_EQ(Form.Print.HundredthsPerKm, 500);
  EXPECT_TRUE(Recorder.Reports.empty());
}

// The field reads "2,5" and "2.5" alike whatever the locale, and refuses
// with a message what it cannot read, keeping its value.
TEST_F(FormTest, PrintFieldTakesAPointOrACommaAndRefusesTheRest) {
  Open(kExampleRun);
  Form.Print.Runner = [&](QPrintPreviewDialog& dialog) {
    dialog.show();
    auto* field = dialog.findChild<MmPerKmBox*>(QStringLiteral("mmPerKm"));
    ASSERT_NE(field, nullptr);
    auto type = [field](const char* text) {
      field->selectAll();
      QTest::keyClicks(field, QString::fromUtf8(text));
      QTest::keyClick(field, Qt::Key_Return);
      QApplication::processEvents();
    };
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Russian), QLocale(QLocale::German)}) {
      field->setLocale(locale);
      for (const char* text : {"2,5", "2.5"}) {
        field->setValue(10);
        type(text);
        EXPECT_EQ(Form.Print.HundredthsPerKm, 250) << text << " in " << locale.name().toStdString();
        EXPECT_EQ(field->text(), QStringLiteral("2.5 мм/км"));
      }
    }
    EXPECT_TRUE(Recorder.Reports.empty());
    const char* const refused[] = {"abc", "2,555", "0", "1,00,0", "1.000,5"};
    for (const char* text : refused) {
      type(text);
      ASSERT_FALSE(Recorder.Reports.empty()) << text;
      EXPECT_EQ(Recorder.Reports.back().Message,
                QStringLiteral("«") + QString::fromUtf8(text) +
                    QStringLiteral("» — не масштаб печати; нужно от 0.01 до 1000 мм/км, не больше двух знаков после "
                                   "точки или запятой."));
      EXPECT_EQ(Form.Print.HundredthsPerKm, 250) << text;
      EXPECT_EQ(field->text(), QStringLiteral("2.5 мм/км"));
    }
    EXPECT_EQ(Recorder.Reports.size(), std::size(refused));
    dialog.close();
  };
  Form.Button6->click();
}

// A print of more pages than it may have is refused in the window's words.
TEST_F(FormTest, APrintOfTooManyPagesIsRefusedInRussian) {
  std::string fast = "0#10#0#0#0#0#0\n";
  for (int s = 1; s <= 60; ++s) fast += "400000#10#0#" + std::to_string(s) + "#0#0#0\n";
  Open(WriteFile(QStringLiteral("long.txt"), QByteArray::fromStdString(fast)));
  ASSERT_TRUE(Recorder.Reports.empty());
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFileName(Folder.filePath(QStringLiteral("tape.pdf")));
  try {
    Form.Print.PaintPages(Form.Snapshot(), printer);
    ADD_FAILURE() << "printed";
  } catch (const Error& e) {
    EXPECT_TRUE(QString::fromStdString(e.Message()).startsWith(QStringLiteral("Для печати нужно страниц: ")))
        << e.Message();
    EXPECT_NE(e.Message().find(", а можно не больше 1000; выберите меньше миллиметров на километр"), std::string::npos);
  }
}

// Ctrl+S saves the chart the last redraw drew, not the crosshair over it;
// the PNG is that bitmap, the SVG parses and holds one line for each the
// chart draws.
TEST_F(FormTest, CtrlSSavesTheViewWithoutTheCrosshair) {
  Open(WriteFile(QStringLiteral("run.txt"), SteadyRun(300, 20)));
  ASSERT_TRUE(Recorder.Reports.empty());
  const Bitmap drawn = Picture();
  Form.Image1MouseMove(100, 200);
  ASSERT_NE(Picture().Pixels, drawn.Pixels);
  QString target;
  Form.Saver.DialogRunner = [&](QFileDialog&) { return target; };
  for (const char* name : {"view.png", "view.pdf", "view.svg"}) {
    target = Folder.filePath(QString::fromLatin1(name));
    PressCtrlS(Form);
    ASSERT_TRUE(QFile::exists(target)) << name;
  }
  EXPECT_TRUE(Recorder.Reports.empty());
  EXPECT_EQ(ReadPng(Folder.filePath(QStringLiteral("view.png")).toStdString()).Pixels, drawn.Pixels);
  QFile pdf(Folder.filePath(QStringLiteral("view.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));

  QFile svg(Folder.filePath(QStringLiteral("view.svg")));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&svg);
  // Each line of the 1-pixel pen is a subpath of its own; the lines of a
  // wider pen join into polylines, whose straight runs cairo writes as one.
  int64_t thin = 0, wide = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QStringLiteral("path")) continue;
    const auto attributes = xml.attributes();
    const QString style = attributes.value(QStringLiteral("style")).toString();
    if (!style.contains(QStringLiteral("fill:none"))) continue;
    const bool isThin = style.contains(QStringLiteral("stroke-width:1;"));
    for (const QString& token : attributes.value(QStringLiteral("d")).toString().split(QLatin1Char(' '))) {
      if (isThin) thin += token == QStringLiteral("M");
      if (!isThin) wide += token == QStringLiteral("L");
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  LineCounter counter;
  lenta::ReDraw(*Form.CurrentRun, Form.CurrentView, counter, ViewSettings{}, 0);
  // 25 kilometre lines, 10 of the speed grid and 6 of the time grid.
  EXPECT_EQ(counter.ThinLines, 41);
  EXPECT_EQ(thin, counter.ThinLines);
  EXPECT_GT(wide, 5);
  EXPECT_LE(wide, counter.WideLines);
}

// A view far along a run of several blocks saves as the window shows it:
// the saved redraw reads the window's run and passes over the blocks left of
// the view as the window's redraw does.
TEST_F(FormTest, CtrlSSavesAViewFarAlongALongRun) {
  Open(WriteFile(QStringLiteral("long.txt"), SteadyRun(20'000, 20)));
  Form.ScrollBar1->setValue(Form.ScrollBar1->maximum() - 100);
  ASSERT_TRUE(Recorder.Reports.empty());
  const QString target = Folder.filePath(QStringLiteral("far.png"));
  Form.Saver.Save(Form.Snapshot(), target);
  EXPECT_TRUE(Recorder.Reports.empty());
  EXPECT_EQ(ReadPng(target.toStdString()).Pixels, Picture().Pixels);
}

// The window's own features speak Russian, the platform's input/output
// messages too.
TEST_F(FormTest, ASaveThatCannotBeWrittenIsReportedInRussian) {
  Open(WriteFile(QStringLiteral("run.txt"), SteadyRun(60, 20)));
  ASSERT_TRUE(Recorder.Reports.empty());
  const std::pair<QString, const char*> cases[] = {
      {Folder.path(), "Для сохранения выбрана папка."},
      {Folder.filePath(QStringLiteral("none/view.png")), "Файл не найден."},
  };
  for (const auto& [target, message] : cases) {
    // A copy: clang 14 does not capture a structured binding.
    const QString chosen = target;
    Form.Saver.DialogRunner = [chosen](QFileDialog&) { return chosen; };
    PressCtrlS(Form);
    ASSERT_FALSE(Recorder.Reports.empty());
    EXPECT_EQ(Recorder.Reports.back().Message, QString::fromUtf8(message));
  }
  EXPECT_EQ(Recorder.Reports.size(), std::size(cases));
}

}  // namespace
}  // namespace lenta::testing
