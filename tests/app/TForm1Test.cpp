/*
 * Drives the main window through its buttons, fields, keys and mouse, and checks what follows in
 * four places: the form's run and view, the pixels of its picture, the scroll offsets collected in
 * Drawn and the errors collected in Recorder. Drawn grows with each redraw that succeeds, so tests
 * clear it after their set-up and then compare the exact sequence. Recordings are written to files
 * and opened as a user would, and a load has to end before its result is checked. Tests over a
 * table of cases take their parameter through a fixture derived from FormTest.
 */
#include "app/TForm1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <ostream>
#include <string>

#include "FormFixture.h"
#include "app/CompareRun.h"
#include "app/RecentRecordings.h"
#include "app/ReviewSession.h"
#include "app/RunLoading.h"
#include "chart/Colors.h"

namespace lenta::testing {
namespace {

// The picture's pixels carry an opaque alpha byte above the colour, so it is added here before
// comparing.
constexpr uint32_t kWhite = 0xFF000000u | clWhite;
// A row of the chart that only the kilometre lines cross when no run is
// loaded.
constexpr int kGridRow = 300;

// The five-line recording of three samples that ends 769.2 m from its start.
const QByteArray kShortRecording =
    "0#10#30#14#0#0#0\n12.5#10#30#15#1#2#3.5\n12.5#10#30#15#1#2#3.5\n13#10#31#0#3#2#4\n13.5#10#31#1#5#1#4.25\n";

// Labels, buttons and edits have no common base class with a text(), but all have the Qt property.
// A widget without it, such as the scroll bar, gives an empty string.
QString Text(const QWidget* widget) { return widget->property("text").toString(); }

TEST_F(FormTest, WindowStartsAsLaidOut) {
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Расшифровка"));
  EXPECT_EQ(Form.size(), QSize(1000, 723));
  // Equal minimum and maximum sizes keep the window from being resized, so the fixed places below
  // hold.
  EXPECT_EQ(Form.minimumSize(), Form.maximumSize());
  EXPECT_EQ(Form.pos(), QPoint(74, 14));
  const Qt::WindowFlags flags = Form.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(Form.palette().color(QPalette::Window), Form.palette().color(QPalette::Button));

  struct Control {
    QWidget* widget;
    QRect place;
    const char* text;
  };
  const Control controls[] = {
      {Form.Image1, {8, 8, 985, 601}, nullptr},
      {Form.ScrollBar1, {8, 608, 985, 17}, nullptr},
      {Form.Button1, {8, 632, 75, 25}, "Открыть..."},
      {Form.Button2, {8, 664, 75, 25}, "Обновить"},
      {Form.Label1, {88, 634, 120, 13}, "Масштаб по X (м/пикс):"},
      {Form.Edit1, {216, 632, 57, 21}, "25"},
      {Form.Label2, {88, 666, 105, 13}, "Начало отсчета (км):"},
      {Form.Edit2, {216, 664, 57, 21}, "0"},
      {Form.Label3, {88, 698, 98, 13}, "Счет километража:"},
      {Form.RadioButton1, {192, 688, 81, 17}, "Возрастает"},
      {Form.RadioButton2, {192, 704, 81, 17}, "Убывает"},
      {Form.Label4, {288, 636, 65, 13}, "Сдвиг сетки:"},
      {Form.Button3, {400, 632, 33, 25}, "<"},
      {Form.Button4, {440, 632, 33, 25}, ">"},
      {Form.CheckBox1, {568, 634, 113, 17}, "Реальная лента"},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(std::string(c.widget->metaObject()->className()) + ' ' + Text(c.widget).toStdString());
    EXPECT_EQ(c.widget->parentWidget(), &Form);
    if (qobject_cast<QLabel*>(c.widget)) {
      // A label grows to its caption, like an auto-sized label.
      EXPECT_EQ(c.widget->pos(), c.place.topLeft());
      EXPECT_EQ(c.widget->height(), c.place.height());
      // The width depends on the font in use, so the laid-out width is just a lower bound.
      EXPECT_GE(c.widget->width(), c.place.width());
    } else {
      EXPECT_EQ(c.widget->geometry(), c.place);
    }
    // A null text marks a control that has no caption to compare.
    if (c.text) {
      EXPECT_EQ(Text(c.widget), QString::fromUtf8(c.text));
    }
  }
  // The scroll bar covers the image's bottom row.
  EXPECT_EQ(Form.childAt(100, 608), Form.ScrollBar1);

  EXPECT_TRUE(Form.RadioButton1->isChecked());
  EXPECT_FALSE(Form.RadioButton2->isChecked());
  EXPECT_FALSE(Form.CheckBox1->isChecked());
  EXPECT_EQ(Form.ScrollBar1->orientation(), Qt::Horizontal);
  // This range holds until a load or a refresh computes another one; later tests rely on the
  // maximum of 100 as the sign that neither has happened.
  EXPECT_EQ(Form.ScrollBar1->minimum(), -10);
  EXPECT_EQ(Form.ScrollBar1->maximum(), 100);
  EXPECT_EQ(Form.ScrollBar1->value(), 0);
  EXPECT_EQ(Form.ScrollBar1->singleStep(), 1);
  EXPECT_EQ(Form.ScrollBar1->pageStep(), 1);

  EXPECT_EQ(Form.CurrentView.Scale, 25);
  EXPECT_EQ(Form.CurrentView.ScrollOffset, 0);
  EXPECT_EQ(Form.CurrentView.GridShift, 0.0f);
  EXPECT_EQ(Form.CurrentRun->SampleCount, 0);
  for (int i = 0; i < kKmPostCount; ++i) ASSERT_EQ(Form.CurrentView.KmPosts[i], static_cast<float>(i));

  // Nothing is drawn at start: the bitmap is there, plain white.
  ASSERT_EQ(Picture().Width, 985);
  ASSERT_EQ(Picture().Height, 601);
  // ASSERT stops at the first wrong pixel; EXPECT could report up to 591,985 of them.
  for (uint32_t pixel : Picture().Pixels) ASSERT_EQ(pixel, kWhite);
  EXPECT_TRUE(Drawn.empty());
  EXPECT_TRUE(Recorder.Reports.empty());
}

// The places are fixed but the font is not, so the room each caption needs is computed from the
// font and the style's own measures and compared with the room it has.
TEST_F(FormTest, EveryCaptionShowsWhole) {
  const QStyle* style = Form.style();
  // Each label ends before the control to its right.
  const std::pair<QLabel*, QWidget*> labels[] = {
      {Form.Label1, Form.Edit1}, {Form.Label2, Form.Edit2}, {Form.Label3, Form.RadioButton1}, {Form.Label4, Form.Button3}};
  for (const auto& [label, next] : labels) {
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    // right() is the last column inside the label, so "less than" lets the two touch but not
    // overlap: a label at 88 that is 128 wide ends at 215, just before the edit at 216.
    EXPECT_LT(label->geometry().right(), next->x());
  }
  // A box spends part of its width on the indicator and the gap after it; the caption has to fit
  // in the rest. Radio buttons have measures of their own.
  const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  const int radio = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                    style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
  const std::pair<QWidget*, int> boxes[] = {{Form.RadioButton1, radio}, {Form.RadioButton2, radio}, {Form.CheckBox1, indicator}};
  for (const auto& [box, room] : boxes) {
    SCOPED_TRACE(Text(box).toStdString());
    EXPECT_LE(room + box->fontMetrics().horizontalAdvance(Text(box)), box->width());
  }
  // A button keeps this margin on both sides of its caption.
  const int margin = 2 * style->pixelMetric(QStyle::PM_ButtonMargin);
  for (QPushButton* button : {Form.Button1, Form.Button2, Form.Button3, Form.Button4}) {
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_LE(margin + button->fontMetrics().horizontalAdvance(button->text()), button->width());
  }
}

// The buttons, edits and boxes of the band, the original and the later ones,
// each have a place of their own: none covers another (but for the two radio
// buttons, whose places overlap by a pixel in the original layout).
TEST_F(FormTest, NoControlOfTheBandCoversAnother) {
  Open(WriteFile(QStringLiteral("run.txt"), SteadyRun(60, 20)));
  std::vector<QWidget*> controls;
  for (QWidget* child : Form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // isVisibleTo tells whether the control would show once the form does, so the test works
    // without showing the window. The image and the scroll bar are left out, as they overlap on
    // purpose.
    if (child == Form.Image1 || child == Form.ScrollBar1 || !child->isVisibleTo(&Form)) continue;
    if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child)) {
      controls.push_back(child);
    }
  }
  // Without a lower bound the pairs below could pass because the search found too few controls.
  ASSERT_GE(controls.size(), 15u);
  for (size_t i = 0; i < controls.size(); ++i) {
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const bool radios = qobject_cast<QRadioButton*>(controls[i]) && qobject_cast<QRadioButton*>(controls[j]);
      // The first radio button takes rows 688 to 704 and the second starts at 704, which is the
      // shared pixel.
      if (radios) continue;
      EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
          << Text(controls[i]).toStdString() << " and " << Text(controls[j]).toStdString();
    }
  }
}

// The parameter tells whether the kilometres count down, that is, which of the two radio buttons
// is checked.
class TabOrderTest : public FormTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TabOrderTest, TabVisitsTheControlsInOrder) {
  const bool countDown = GetParam();
  // События..., Печать... and Сравнить... take the focus once a run is loaded.
  Open(WriteFile(QStringLiteral("run.txt"), SteadyRun(60, 20)));
  if (countDown) Form.RadioButton2->setChecked(true);
  // Qt gives a group of exclusive buttons a single tab stop, the checked one, so the expected
  // order depends on the direction.
  QRadioButton* selected = countDown ? Form.RadioButton2 : Form.RadioButton1;
  // The list ends with the button it began with, so the test also shows that the circle closes and
  // no further control takes the focus in between.
  const std::vector<QWidget*> expected = {Form.Button1, Form.Recent, Form.Button2,    Form.Button3, Form.Button4,
                                          Form.Edit2,   selected,        Form.Edit1,   Form.CheckBox1,
                                          Form.ScrollBar1, Form.Button5, Form.Button6,
                                          Form.CalibrationButton, Form.Compare->Button, Form.Edit3,
                                          Form.Reviewing->Button, Form.Image1,  Form.Button1};
  Form.show();
  Form.activateWindow();
  // Focus follows the Tab key only in an active window, so going on without one would fail for the
  // wrong reason.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  Form.Button1->setFocus();
  std::vector<QWidget*> visited = {Form.focusWidget()};
  for (size_t i = 1; i < expected.size(); ++i) {
    // The key goes to whichever control has the focus now, so one wrong stop shifts the rest of
    // the list.
    QTest::keyClick(Form.focusWidget(), Qt::Key_Tab);
    visited.push_back(Form.focusWidget());
  }
  EXPECT_EQ(visited, expected);
}

INSTANTIATE_TEST_SUITE_P(BothDirections, TabOrderTest, ::testing::Bool());

TEST_F(FormTest, ScrollBarKeysMoveByOneAndScrollTheChart) {
  struct Step {
    Qt::Key key;
    int position;
  };
  // The steps build on each other from position 0. Page Up and Page Down move by one as the arrows
  // do, since the page step is 1: from -10 Page Down reaches -9.
  const Step steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Left, 0}, {Qt::Key_Left, -1},
                        {Qt::Key_Down, 0},   {Qt::Key_Home, -10}, {Qt::Key_PageDown, -9},
                        {Qt::Key_End, 100}, {Qt::Key_PageUp, 99}, {Qt::Key_Up, 98}};
  for (const Step& step : steps) {
    QTest::keyClick(Form.ScrollBar1, step.key);
    EXPECT_EQ(Form.ScrollBar1->value(), step.position);
    EXPECT_EQ(Form.CurrentView.ScrollOffset, -step.position);
    EXPECT_EQ(Drawn.back(), -step.position);
  }
  // One redraw per key: no step is drawn twice or left out.
  EXPECT_EQ(Drawn.size(), std::size(steps));
  // At position -10 the start of the run stands 10 pixels in.
  Form.ScrollBar1->setValue(-10);
  ASSERT_FALSE(GreyColumns(kGridRow).empty());
  EXPECT_EQ(GreyColumns(kGridRow).front(), 10);
}

TEST_F(FormTest, OpenLoadsTheChosenFileAndDrawsAtZero) {
  const QString path = WriteFile("run.txt", kShortRecording);
  // The position is moved first so that the view has an offset of 5, which the load can be seen to
  // leave alone. It lies below the new maximum of 1, so the bar does not move and no second redraw
  // occurs.
  Form.ScrollBar1->setValue(-5);
  Drawn.clear();
  // The runner takes the place of the modal dialog: it sees the dialog's settings, fills in the
  // name and returns true for a file chosen.
  Form.OpenDialog1.Runner = [&](TOpenDialog& dialog, QWidget*) {
    EXPECT_EQ(dialog.Filter, QStringLiteral("Все файлы (*.*)|*.*|TXT Файлы|*.TXT"));
    EXPECT_EQ(dialog.FilterIndex, 2);
    dialog.FileName = path;
    return true;
  };
  Form.Button1->click();
  ASSERT_TRUE(WaitForLoad(Form));
  EXPECT_TRUE(Recorder.Reports.empty());
  EXPECT_EQ(Form.CurrentRun->SampleCount, 4);
  // 769.2 m at 25 m/px take about 31 columns of the picture's 985; the maximum is then 1, as it is
  // after a refresh without a run.
  EXPECT_EQ(Form.ScrollBar1->maximum(), 1);
  // The load draws at 0 and leaves the scroll offset to the scroll bar.
  EXPECT_EQ(Drawn, std::vector<int32_t>{0});
  EXPECT_EQ(Form.CurrentView.ScrollOffset, 5);
}

// Returning false stands for Cancel. The untouched maximum of 100 shows that not even the scroll
// range was computed anew.
TEST_F(FormTest, CancelledOpenChangesNothing) {
  Form.OpenDialog1.Runner = [](TOpenDialog&, QWidget*) { return false; };
  Form.Button1->click();
  EXPECT_FALSE(Form.Loading->Running());
  EXPECT_EQ(Form.CurrentRun->SampleCount, 0);
  EXPECT_EQ(Form.ScrollBar1->maximum(), 100);
  EXPECT_TRUE(Drawn.empty());
  EXPECT_TRUE(Recorder.Reports.empty());
}

// События..., Печать... and Ctrl+S read the run: they wait for a load that
// succeeds, which a failed one is not, and stay once there is a run.
TEST_F(FormTest, RunCommandsWaitForALoadedRun) {
  int saveDialogs = 0;
  // The empty name dismisses the save dialog, so Ctrl+S can be tried without writing a file; the
  // count alone tells that the command ran.
  Form.Saver.DialogRunner = [&](QFileDialog&) {
    ++saveDialogs;
    return QString();
  };
  Form.show();
  // A shortcut is delivered only in the active window.
  QApplication::setActiveWindow(&Form);
  // Tries the shortcut and then reads the three commands' states. saveDialogs keeps its count
  // between calls, so the third value means "at some time since the last reset".
  auto commands = [&] {
    QTest::keyClick(&Form, Qt::Key_S, Qt::ControlModifier);
    return std::vector<bool>{Form.Button5->isEnabled(), Form.Button6->isEnabled(), saveDialogs > 0};
  };
  const std::vector<bool> none(3, false);
  const std::vector<bool> all(3, true);
  EXPECT_EQ(commands(), none);
  Open(WriteFile("broken.txt", "0#10#0#0#0#0#0\n1#10#0#1#x#0#0\n"));
  EXPECT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(commands(), none);
  Open(WriteFile("run.txt", kShortRecording));
  EXPECT_EQ(commands(), all);
  Open(WriteFile("broken.txt", "0#10#0#0#0#0#0\n1#10#0#1#x#0#0\n"));
  EXPECT_EQ(Recorder.Reports.size(), 2u);
  // Without the reset the dialog counted for the good run would make the shortcut seem to work
  // after the second failure.
  saveDialogs = 0;
  EXPECT_EQ(commands(), all);
}

struct BadFile {
  const char* bytes;  // nullptr: the file does not exist
  const char* message;
  int line;  // 0: no line named
};
// googletest calls PrintTo to name a case. It prints the line's number and not the bytes, which
// exceed a megabyte in one case.
void PrintTo(const BadFile& c, std::ostream* out) { *out << (c.bytes ? "bad line " + std::to_string(c.line) : "missing file"); }

// A second line of one byte more than the longest line a recording may have.
const char* LineOverTheLimit() {
  // The string is static because BadFile keeps just a pointer to its bytes, which must stay valid
  // until the tests run. The line has 1,048,577 bytes against a limit of 1,048,576.
  static const std::string bytes = "0#10#30#14#0#0#0\n" + std::string((1 << 20) + 1, 'a') + "\n";
  return bytes.c_str();
}
// A field that starts with a terminal's colour code and runs on beyond what
// a message quotes.
const char* LongFieldWithControlBytes() {
  // The field has 75 bytes: the escape byte, the four characters "[31m" and 70 times 'z'.
  static const std::string bytes = "0#10#30#14#0#0#0\n1#\x1B[31m" + std::string(70, 'z') + "#30#15#0#0#0\n";
  return bytes.c_str();
}
const std::string& LongFieldWithControlBytesMessage() {
  // The message quotes the field's first 64 bytes, 5 of the colour code and 59 times 'z', and then
  // an ellipsis. The escape byte is written out as \x1B, so it counts as one byte of the field but
  // takes four characters here.
  static const std::string message = "'\\x1B[31m" + std::string(59, 'z') + "...' is not a valid integer value.";
  return message;
}

class BadFileTest : public FormTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, ReportsFileAndLineAndKeepsTheFormerRun) {
  Open(WriteFile("good.txt", SteadyRun(2000, 50)));
  // A position other than 0 makes a reset by the failed load visible.
  Form.ScrollBar1->setValue(40);
  // The samples are copied, so a change made in place to the form's run would show as well.
  const std::vector<TSample> samples = Form.CurrentRun->Samples;
  const int32_t sampleCount = Form.CurrentRun->SampleCount;
  const int maximum = Form.ScrollBar1->maximum();
  const std::vector<uint32_t> picture = Picture().Pixels;
  Drawn.clear();

  // For the missing file nothing is written and the path merely points into the test's folder.
  const QString path = GetParam().bytes ? WriteFile("bad.txt", GetParam().bytes) : Folder.filePath("missing.txt");
  Open(path);

  EXPECT_EQ(Form.CurrentRun->SampleCount, sampleCount);
  // The comparison after this one runs over the former samples' length, so the sizes are compared
  // separately.
  EXPECT_EQ(Form.CurrentRun->Samples.size(), samples.size());
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), Form.CurrentRun->Samples.begin(),
                         [](const TSample& a, const TSample& b) {
                           return a.Speed == b.Speed && a.Distance == b.Distance && a.Seconds == b.Seconds;
                         }));
  EXPECT_EQ(Form.ScrollBar1->maximum(), maximum);
  EXPECT_EQ(Form.ScrollBar1->value(), 40);
  EXPECT_EQ(Form.CurrentView.ScrollOffset, -40);
  EXPECT_EQ(Picture().Pixels, picture);
  EXPECT_TRUE(Drawn.empty());

  ASSERT_EQ(Recorder.Reports.size(), 1u);
  const ErrorReport& report = Recorder.Reports.front();
  EXPECT_EQ(report.Caption, ApplicationTitle());
  EXPECT_EQ(report.Message, QString::fromUtf8(GetParam().message));
  QString details = QStringLiteral("Файл: ") + path;
  if (GetParam().line > 0) details += QStringLiteral("\nСтрока: %1").arg(GetParam().line);
  EXPECT_EQ(report.Details, details);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileTest,
    ::testing::Values(BadFile{nullptr, "File not found.", 0},
                      BadFile{"0#10#30#14#0#0#0\n1#z#30#15#0#0#0\n", "'z' is not a valid integer value.", 2},
                      BadFile{"0#10#30#14#0#0#0\n1#10#30#15#0#0#0\n\n", "'' is not a valid integer value.", 3},
                      BadFile{"", "'' is not a valid integer value.", 1},
                      BadFile{LineOverTheLimit(), "Строка длиннее 1048576 байт.", 2},
                      BadFile{LongFieldWithControlBytes(), LongFieldWithControlBytesMessage().c_str(), 2}));

TEST_F(FormTest, ShorterRunMovesThePositionAndRedrawsTwice) {
  Open(WriteFile("long.txt", SteadyRun(2000, 50)));
  // With a smaller maximum setValue(500) would be cut short and the test would start from another
  // position.
  ASSERT_GT(Form.ScrollBar1->maximum(), 500);
  Form.ScrollBar1->setValue(500);
  Drawn.clear();

  Open(WriteFile("short.txt", SteadyRun(500, 50)));
  const int maximum = Form.ScrollBar1->maximum();
  ASSERT_GT(maximum, 1);
  // The new maximum has to lie below the old position, or the bar would stay where it is and the
  // first of the two redraws would not come.
  ASSERT_LT(maximum, 500);
  EXPECT_EQ(Form.CurrentRun->SampleCount, 501);
  EXPECT_EQ(Form.ScrollBar1->value(), maximum);
  EXPECT_EQ(Form.CurrentView.ScrollOffset, -maximum);
  // First the scroll bar's change handler inside the command, then the load.
  EXPECT_EQ(Drawn, (std::vector<int32_t>{-maximum, 0}));
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(FormTest, ErrorOfTheNestedScrollHandlerEndsTheOpen) {
  Open(WriteFile("long.txt", SteadyRun(2000, 50)));
  Form.ScrollBar1->setValue(500);
  Drawn.clear();
  // Setting the text changes nothing by itself; the next redraw reads the zero.
  Form.Edit1->setText("0");

  Open(WriteFile("short.txt", SteadyRun(500, 50)));
  // The run is in and the position has moved; the redraws failed, once.
  EXPECT_EQ(Form.CurrentRun->SampleCount, 501);
  EXPECT_EQ(Form.CurrentView.ScrollOffset, -Form.ScrollBar1->maximum());
  EXPECT_TRUE(Drawn.empty());
  // The error in the scroll bar's redraw ends the command before the load's own redraw at 0, which
  // would otherwise fail and report a second time.
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(Recorder.Reports.front().Message, QStringLiteral("Floating point division by zero."));
}

struct GridShiftCase {
  bool countUp;
  bool less;  // "<", else ">"
  int move;   // pixels per click to the right
};
void PrintTo(const GridShiftCase& c, std::ostream* out) {
  *out << (c.countUp ? "up " : "down ") << (c.less ? "<" : ">");
}

class GridShiftTest : public FormTest, public ::testing::WithParamInterface<GridShiftCase> {};

TEST_P(GridShiftTest, ThreeClicksMoveTheLinesThreePixels) {
  const GridShiftCase c = GetParam();
  (c.countUp ? Form.RadioButton1 : Form.RadioButton2)->setChecked(true);
  // Refresh applies the chosen direction and gives the columns to compare with.
  Form.Button2->click();
  const std::vector<int> before = GreyColumns(kGridRow);
  // At 25 m/px a kilometre is 40 columns, so about 25 lines fit in 985. The bound keeps the
  // comparison from passing on an empty list.
  ASSERT_GT(before.size(), 20u);
  for (int i = 0; i < 3; ++i) (c.less ? Form.Button3 : Form.Button4)->click();
  // The stored shift has the same sign in both directions; which way the lines move on the screen
  // depends on the direction of counting.
  EXPECT_EQ(Form.CurrentView.GridShift, c.less ? -3.0f : 3.0f);

  std::vector<int> expected;
  for (int x : before) {
    // A line pushed over an edge drops out and none comes in: counting up, ">" takes column 0 to
    // -3, while the line due at 1000 reaches 997, still beyond the last column, 984.
    if (x + 3 * c.move >= 0 && x + 3 * c.move < Picture().Width) expected.push_back(x + 3 * c.move);
  }
  EXPECT_EQ(GreyColumns(kGridRow), expected);
  Form.Button2->click();
  EXPECT_EQ(GreyColumns(kGridRow), before);
  // Two refreshes and three clicks, one redraw for each.
  EXPECT_EQ(Drawn.size(), 5u);
}

// Counting down mirrors the buttons: "<" moves the lines right when the kilometres count up and
// left when they count down.
INSTANTIATE_TEST_SUITE_P(Cases, GridShiftTest,
                         ::testing::Values(GridShiftCase{true, true, 1}, GridShiftCase{true, false, -1},
                                           GridShiftCase{false, true, -1}, GridShiftCase{false, false, 1}));

TEST_F(FormTest, HalfPixelLinesMoveByZeroAndTwoAtScale16) {
  Form.Edit1->setText("16");
  Form.Button2->click();
  // A kilometre is 62.5 columns at 16 m/px, and halves go to the even column. The second line
  // stands at 62.5, then 63.5, then 64.5, drawn at 62, 64 and 64, so it moves by two and then by
  // none, while the whole columns 0 and 125 move by one per click.
  const std::vector<std::vector<int>> firstLines = {{0, 62, 125}, {1, 64, 126}, {2, 64, 127}};
  for (size_t click = 0; click < firstLines.size(); ++click) {
    SCOPED_TRACE(click);
    if (click > 0) Form.Button3->click();
    const std::vector<int> columns = GreyColumns(kGridRow);
    ASSERT_GE(columns.size(), 3u);
    EXPECT_EQ(std::vector<int>(columns.begin(), columns.begin() + 3), firstLines[click]);
  }
}

TEST_F(FormTest, RefreshComputesTheGridWithTheScaleOfTheLastRedraw) {
  // The start of 12.3 km splits into whole kilometre 12 for the table and 300 m for the shift. The
  // first refresh divides by the former scale, 300 / 25 = 12, and its redraw then stores 50; the
  // second gives 300 / 50 = 6.
  Form.Edit2->setText("12.3");
  Form.Edit1->setText("50");
  Form.Button2->click();
  EXPECT_EQ(Form.CurrentView.GridShift, 12.0f);
  EXPECT_EQ(Form.CurrentView.Scale, 50);
  EXPECT_EQ(Form.CurrentView.KmPosts[0], 12.0f);
  Form.Button2->click();
  EXPECT_EQ(Form.CurrentView.GridShift, 6.0f);
}

// The scroll position before the refresh and the offsets expected to be drawn after it, in order.
struct RefreshCase {
  int position;
  std::vector<int32_t> drawn;
};
void PrintTo(const RefreshCase& c, std::ostream* out) { *out << "position " << c.position; }

class RefreshTest : public FormTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshTest, WithoutARunTheMaximumBecomesOne) {
  Form.ScrollBar1->setValue(GetParam().position);
  Drawn.clear();
  Form.Button2->click();
  EXPECT_EQ(Form.ScrollBar1->maximum(), 1);
  EXPECT_EQ(Drawn, GetParam().drawn);
  // Refresh draws at the scroll bar's position, unlike a load, which draws at 0. From 50 the bar
  // drops to 1 and its handler draws -1 before refresh does the same; from 1 or -7 the bar stays
  // and one redraw is left.
  EXPECT_EQ(Form.CurrentView.ScrollOffset, GetParam().drawn.back());
  EXPECT_TRUE(Recorder.Reports.empty());
}

// Above the new maximum the position drops, and the chart is painted twice.
INSTANTIATE_TEST_SUITE_P(Cases, RefreshTest,
                         ::testing::Values(RefreshCase{50, {-1, -1}}, RefreshCase{1, {-1}}, RefreshCase{-7, {7}}));

struct CrossCase {
  int x, y;
};
void PrintTo(const CrossCase& c, std::ostream* out) { *out << "(" << c.x << ", " << c.y << ")"; }

class CrosshairTest : public FormTest, public ::testing::WithParamInterface<CrossCase> {};

TEST_P(CrosshairTest, PaintsAWhiteCrossOverTheChart) {
  const auto [x, y] = GetParam();
  Open(WriteFile("run.txt", SteadyRun(2000, 20)));
  // This redraw has no crosshair, so the picture copied next is the plain chart.
  Form.ReDrawAtScroll();
  std::vector<uint32_t> expected = Picture().Pixels;
  const int w = Picture().Width;
  const int h = Picture().Height;
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) {
      // A coordinate outside the picture matches no column or row: (-5, 300) leaves just the
      // horizontal line, and (985, 700) leaves the chart unchanged, as the last column is 984 and
      // the last row 600.
      if (column == x || row == y) expected[static_cast<size_t>(row) * w + column] = kWhite;
    }
  }
  Form.Image1MouseMove(x, y);
  EXPECT_EQ(Picture().Pixels, expected);
}

// Inside, and with a button held outside the image on either side.
INSTANTIATE_TEST_SUITE_P(Cases, CrosshairTest,
                         ::testing::Values(CrossCase{100, 200}, CrossCase{0, 600}, CrossCase{-5, 300},
                                           CrossCase{100, 601}, CrossCase{-1, -1}, CrossCase{985, 700}));

TEST_F(FormTest, WaitingMouseMovesAreMergedIntoTheLatest) {
  // The events are sent straight to the image, so its handler has seen all three before the event
  // loop runs.
  for (const QPoint p : {QPoint(10, 20), QPoint(30, 40), QPoint(100, 200)}) {
    QMouseEvent move(QEvent::MouseMove, p, Form.Image1->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form.Image1, &move);
  }
  EXPECT_TRUE(Drawn.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(Drawn, std::vector<int32_t>{0});
  EXPECT_EQ(Pixel(100, 0), kWhite);
  EXPECT_EQ(Pixel(0, 200), kWhite);
  // Column 30 belongs to the second movement; white here would mean that a cross of a skipped
  // position was drawn.
  EXPECT_NE(Pixel(30, 1), kWhite);
}

TEST_F(FormTest, ImageShowsTheBitmapOneToOne) {
  Open(WriteFile("run.txt", SteadyRun(2000, 20)));
  Form.Image1MouseMove(100, 200);
  // Format_RGB32 holds a pixel as the picture does, with 0xFF in the top byte, so the rows can be
  // compared as numbers. The crosshair drawn before is part of what has to match.
  const QImage shown = Form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(Picture().Width, Picture().Height));
  for (int y = 0; y < shown.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(shown.constScanLine(y));
    ASSERT_TRUE(std::equal(row, row + shown.width(), Picture().Pixels.begin() + static_cast<ptrdiff_t>(y) * shown.width()))
        << "row " << y;
  }
}

// The scroll range divides the run's length by the scale. Without a run that is zero by zero, an
// invalid operation, and with one it is a division by zero, hence the two messages.
struct ZeroScaleCase {
  bool withRun;
  const char* message;
};
void PrintTo(const ZeroScaleCase& c, std::ostream* out) { *out << (c.withRun ? "with a run" : "without a run"); }

class ZeroScaleTest : public FormTest, public ::testing::WithParamInterface<ZeroScaleCase> {};

TEST_P(ZeroScaleTest, ScaleZeroIsReportedByEveryCommandThatDividesByIt) {
  if (GetParam().withRun) Open(WriteFile("run.txt", SteadyRun(2000, 50)));
  const int maximum = Form.ScrollBar1->maximum();
  const std::vector<uint32_t> picture = Picture().Pixels;
  Drawn.clear();
  Form.Edit2->setText("12.5");
  Form.Edit1->setText("0");

  // Refresh before any redraw: the grid is recomputed with the old scale,
  // then the scroll range fails.
  Form.Button2->click();
  // 12.5 km leaves 500 m beyond kilometre 12, and 500 / 25 = 20 by the scale still stored.
  EXPECT_EQ(Form.CurrentView.GridShift, 20.0f);
  EXPECT_EQ(Form.CurrentView.KmPosts[0], 12.0f);
  EXPECT_EQ(Form.ScrollBar1->maximum(), maximum);
  EXPECT_EQ(Form.CurrentView.ScrollOffset, 0);
  EXPECT_EQ(Picture().Pixels, picture);
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(Recorder.Reports[0].Message, QString::fromUtf8(GetParam().message));

  // A mouse movement stores 0 and fails, drawing no crosshair.
  Form.Image1->PointerMoved(100, 200);
  EXPECT_EQ(Form.CurrentView.Scale, 0);
  // Without a run the picture was plain white until now, so the redraw painted the chart's
  // background before it failed.
  EXPECT_NE(Pixel(100, 300), kWhite);
  // Now Refresh fails already in the kilometre table and changes nothing.
  Form.Button3->click();
  Form.Button2->click();
  // The "<" click took one off the shift of 20 although its redraw failed; a refresh that got
  // through would have computed the shift anew.
  EXPECT_EQ(Form.CurrentView.GridShift, 19.0f);
  Form.Image1->PointerMoved(100, 200);
  // The first refresh, two mouse movements, the "<" click and the second refresh make five
  // reports.
  ASSERT_EQ(Recorder.Reports.size(), 5u);
  for (size_t i = 1; i < Recorder.Reports.size(); ++i) {
    EXPECT_EQ(Recorder.Reports[i].Message, QStringLiteral("Floating point division by zero."));
  }
  EXPECT_TRUE(Drawn.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ZeroScaleTest,
                         ::testing::Values(ZeroScaleCase{false, "Invalid floating point operation."},
                                           ZeroScaleCase{true, "Floating point division by zero."}));

TEST_F(FormTest, TickingAndClearingTheCheckBoxRunsRefresh) {
  for (bool ticked : {true, false}) {
    // The shift makes the refresh visible, as it is set back to 0. The first pass leaves it at 0,
    // so the click gives -1 in both.
    Form.Button3->click();
    ASSERT_EQ(Form.CurrentView.GridShift, -1.0f);
    Drawn.clear();
    QTest::mouseClick(Form.CheckBox1, Qt::LeftButton);
    EXPECT_EQ(Form.CheckBox1->isChecked(), ticked);
    EXPECT_EQ(Form.CurrentView.GridShift, 0.0f);
    EXPECT_EQ(Drawn, std::vector<int32_t>{0});
  }
}

}  // namespace
}  // namespace lenta::testing
