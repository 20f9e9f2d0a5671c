/*
 * Drives the whole window and checks the text of its crosshair readout. MoveTo() reports a pointer
 * position through the image and takes back what the form shows, which is compared with the six
 * texts built by Expect(); two recordings and a table of cases cover direction, line shifts,
 * scrolling and a run that steps back. Later tests check what wipes the readout, then send drag
 * and drop events to the form and wait for the load before they look at the run, the scroll bar
 * and the reports.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <functional>
#include <ostream>
#include <string>

#include "FormFixture.h"

namespace lenta {
// How a failed expectation shows a readout.
void PrintTo(const Readout& r, std::ostream* out) {
  *out << r.Km << " | " << r.Time << " | " << r.Speed << " | " << r.Aux << " | " << r.Code << " | " << r.Step;
}
}  // namespace lenta

namespace lenta::testing {
namespace {

// Three samples at columns 0, 30 and 31 (25 m/px).
const QByteArray kShortRecording = "0#10#30#14#0#0#0\n12.5#10#30#15#1#2#3.5\n13#10#31#0#3#2#4\n13.5#10#31#1#5#1#4.25\n";
// Seconds 0, 50, 100, 10, 40: the step from 100 to 10 counts -30 s, so the
// distance runs 1620.75, 4862.25, back to 2917.35, then 4862.25 m: columns
// 65, 194, 117, 194.
const QByteArray kStepBackRecording =
    "0#10#0#0#0#0#0\n50#10#0#50#1#1#1\n50#10#1#100#2#2#2\n50#10#1#10#3#3#3\n50#10#1#40#4#4#4\n";

// A readout from six texts, nullptr for a dash.
Readout Expect(const char* km, const char* time = nullptr, const char* speed = nullptr, const char* aux = nullptr,
                const char* code = nullptr, const char* step = nullptr) {
  // A null pointer becomes the dash, but "" would stay an empty text and not match one.
  // Expect(nullptr) therefore equals a readout of six dashes.
  auto field = [](const char* text) { return text ? std::string(text) : std::string(kNoValue); };
  return {field(km), field(time), field(speed), field(aux), field(code), field(step)};
}

class ReadoutTest : public FormTest {
 protected:
  // A mouse movement over the image, as the image reports it.
  Readout MoveTo(int x, int y = 300) {
    // ShownReadout() is read straight after this call with no event loop run in between, so the
    // form has to update the readout before PointerMoved() returns.
    Form.Image1->PointerMoved(x, y);
    return Form.ShownReadout();
  }
};

TEST_F(ReadoutTest, StartsWithDashesInTheFreeBand) {
  EXPECT_EQ(Form.ShownReadout(), EmptyReadout());
  const char* const texts[] = {"Километр:", "Время:", "Скорость (км/ч):", "Доп. значение:", "Показание:", "Ступень:"};
  QLabel* captions[6];
  QLabel* values[6];
  for (size_t i = 0; i < 6; ++i) {
    captions[i] = Form.CrosshairReadout->Caption(i);
    values[i] = Form.CrosshairReadout->Value(i);
  }
  // A label's place in the window.
  auto place = [this](const QLabel* label) { return QRect(label->mapTo(&Form, QPoint(0, 0)), label->size()); };
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(captions[i]->text(), QString::fromUtf8(texts[i]));
    EXPECT_EQ(captions[i]->font(), Form.font());
    EXPECT_GE(captions[i]->width(), captions[i]->fontMetrics().horizontalAdvance(captions[i]->text()));
    // Caption and value side by side on one row, the value after it.
    EXPECT_EQ(place(values[i]).y(), place(captions[i]).y());
    EXPECT_GT(place(values[i]).x(), place(captions[i]).right());
    // The value label shows a dash here, so its width is tested against a full time text, which
    // must fit once a run is loaded.
    EXPECT_GE(values[i]->width(), values[i]->fontMetrics().horizontalAdvance(QStringLiteral("10:30:15")));
    for (const QLabel* label : {captions[i], values[i]}) {
      EXPECT_GE(place(label).x(), 690);
      // right() is the last column inside the label, x + width - 1, so a label may reach column
      // 999 but not 1000.
      EXPECT_LT(place(label).right(), 1000);
      EXPECT_GE(place(label).y(), 632);
      EXPECT_LE(place(label).bottom(), 720);
    }
  }
  // The second column begins after the first one's values.
  EXPECT_GT(place(captions[3]).x(), place(values[0]).right());
}

struct ReadCase {
  const char* name;
  // The case keeps a pointer, not a copy, so the recording must outlive the tests; the two used
  // are constants of this namespace.
  const QByteArray* recording;  // nullptr: no run loaded
  bool countDown;
  const char* start;
  int lessClicks;  // "<" after the Refresh
  int position;    // of the scroll bar
  int x;
  Readout expected;
};
// Several cases share a name, such as "step back", so the column is printed too, to tell a failing
// one apart.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name << " at " << c.x; }

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the one ReadoutTest already has.
class ReadAtTest : public ReadoutTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadAtTest, ShowsTheValuesUnderTheCrosshair) {
  const ReadCase& c = GetParam();
  if (c.recording) Open(WriteFile("run.txt", *c.recording));
  if (c.countDown) Form.RadioButton2->setChecked(true);
  Form.Edit2->setText(c.start);
  Form.Button2->click();
  // The clicks come after the Refresh so that they shift the lines laid out for this case's
  // direction and start.
  for (int i = 0; i < c.lessClicks; ++i) Form.Button3->click();
  // setValue() clamps to the bar's range, so the cases at -10 also depend on a minimum of -10 or
  // lower.
  Form.ScrollBar1->setValue(c.position);
  EXPECT_EQ(MoveTo(c.x), c.expected);
  EXPECT_TRUE(Recorder.Reports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAtTest,
    ::testing::Values(
        // Kilometre lines every 40 px from x = 0, labelled 0, 1, ...
        ReadCase{"up", &kShortRecording, false, "0", 0, 0, 0, Expect("0.000", "10:30:15", "45.0", "3.5", "1", "2")},
        ReadCase{"up", &kShortRecording, false, "0", 0, 0, 30, Expect("0.750", "10:31:00", "46.8", "4", "3", "2")},
        ReadCase{"up", &kShortRecording, false, "0", 0, 0, 31, Expect("0.775", "10:31:01", "48.6", "4.25", "5", "1")},
        ReadCase{"after the last sample", &kShortRecording, false, "0", 0, 0, 32, Expect("0.800")},
        // Counting down from 12.5: lines at 40i + 20 labelled 12, 11, ...
        ReadCase{"down", &kShortRecording, true, "12.5", 0, 0, 30, Expect("11.750", "10:31:00", "46.8", "4", "3", "2")},
        ReadCase{"down, before line 0", &kShortRecording, true, "12.5", 0, 0, 10,
                 Expect(nullptr, "10:31:00", "46.8", "4", "3", "2")},
        // "<" moves lines counted up to the right, counted down to the left.
        ReadCase{"up, 3 x <", &kShortRecording, false, "0", 3, 0, 23, Expect("0.500", "10:31:00", "46.8", "4", "3", "2")},
        ReadCase{"up, 3 x <", &kShortRecording, false, "0", 3, 0, 2, Expect(nullptr, "10:31:00", "46.8", "4", "3", "2")},
        ReadCase{"down, <", &kShortRecording, true, "0", 1, 0, 19, Expect("-0.500", "10:31:00", "46.8", "4", "3", "2")},
        // Scrolled to -10: the run starts 10 px in.
        ReadCase{"before the first sample", &kShortRecording, false, "0", 0, -10, 5, Expect(nullptr)},
        ReadCase{"at the start", &kShortRecording, false, "0", 0, -10, 10,
                 Expect("0.000", "10:30:15", "45.0", "3.5", "1", "2")},
        // Where the run steps back the later sample's stretch wins.
        ReadCase{"step back", &kStepBackRecording, false, "0", 0, 0, 60, Expect("1.500", "10:00:50", "180.0", "1", "1", "1")},
        ReadCase{"step back", &kStepBackRecording, false, "0", 0, 0, 100, Expect("2.500", "10:01:100", "180.0", "2", "2", "2")},
        ReadCase{"step back", &kStepBackRecording, false, "0", 0, 0, 117, Expect("2.925", "10:01:10", "180.0", "3", "3", "3")},
        ReadCase{"step back", &kStepBackRecording, false, "0", 0, 0, 150, Expect("3.750", "10:01:40", "180.0", "4", "4", "4")},
        ReadCase{"step back", &kStepBackRecording, false, "0", 0, 0, 195, Expect("4.875")},
        ReadCase{"no run", nullptr, false, "0", 0, 0, 20, Expect("0.500")}));

TEST_F(ReadoutTest, StepBackRunIsNotMarkedOrdered) {
  Open(WriteFile("run.txt", kStepBackRecording));
  // One fall, from 4862.25 to 2917.35 m at the fourth row, is enough to make the flag false,
  // although the run ends at its greatest distance again.
  EXPECT_FALSE(Form.CurrentRun->DistancesNonDecreasing);
}

TEST_F(ReadoutTest, OnlyAMoveWithAVisibleVerticalLineReadsOut) {
  Open(WriteFile("run.txt", kShortRecording));
  const Readout first = Expect("0.000", "10:30:15", "45.0", "3.5", "1", "2");
  EXPECT_EQ(MoveTo(0, 700), first);  // below the image: the vertical line still shows
  EXPECT_EQ(MoveTo(-5), EmptyReadout());
  // Brings values back between the two outside positions; without it the dashes expected next
  // could be left over from x = -5.
  EXPECT_EQ(MoveTo(0), first);
  // The image is 985 columns wide, 0 to 984, so this is the first column past its right edge.
  EXPECT_EQ(MoveTo(985), EmptyReadout());
}

TEST_F(ReadoutTest, OtherRedrawsWipeTheCrosshairAndTheReadout) {
  // The first command needs a bar that stands below its maximum: setValue() clamps, and signals
  // nothing when the value stays the same. The load of the short recording comes last because it
  // replaces this run.
  Open(WriteFile("run.txt", SteadyRun(2000, 20)));
  const std::function<void()> commands[] = {
      [&] { Form.ScrollBar1->setValue(Form.ScrollBar1->value() + 1); },
      [&] { Form.Button3->click(); },
      [&] { Form.Button2->click(); },
      [&] { Open(WriteFile("run.txt", kShortRecording)); },
  };
  for (const auto& command : commands) {
    // Each command starts with values on show, so the dashes after it are its own doing.
    ASSERT_NE(MoveTo(10), EmptyReadout());
    command();
    EXPECT_EQ(Form.ShownReadout(), EmptyReadout());
  }
}

TEST_F(ReadoutTest, FailedRedrawShowsDashes) {
  Open(WriteFile("run.txt", kShortRecording));
  ASSERT_NE(MoveTo(10), EmptyReadout());
  // With "0" in this field a redraw ends in a division by zero. The move before it left values on
  // show, so the dashes prove that the failure clears them, and one report must cover the edit and
  // the move together.
  Form.Edit1->setText("0");
  EXPECT_EQ(MoveTo(10), EmptyReadout());
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(Recorder.Reports[0].Message, QStringLiteral("Floating point division by zero."));
}

// Sends a drag over the window and drops it, and waits for the load it
// starts; returns whether the window took the drag and the drop.
std::pair<bool, bool> DragAndDrop(TForm1& form, const QMimeData& data,
                                  Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
  const QPoint place(500, 300);
  QDragEnterEvent enter(place, actions, &data, Qt::LeftButton, Qt::NoModifier);
  // sendEvent() hands the event straight to the form and returns once it is handled, so data need
  // not outlive this function. It also bypasses the child widget under the point, which is why the
  // edits have a test of their own.
  QCoreApplication::sendEvent(&form, &enter);
  QDragMoveEvent move(place, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &move);
  EXPECT_EQ(move.isAccepted(), enter.isAccepted());
  if (enter.isAccepted()) {
    // Both copy and move are on offer by default, and the form must settle on copy: after a move
    // the source of the drag may delete its file.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
  }
  // Sent even when the enter was refused, which a real drag would not do, so that the drop handler
  // has to refuse unsuitable data by itself.
  QDropEvent drop(place, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &drop);
  if (drop.isAccepted()) {
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  }
  // Lets whatever the drop posted for later run before the wait for the load begins.
  QCoreApplication::processEvents();
  EXPECT_TRUE(WaitForLoad(form));
  return {enter.isAccepted(), drop.isAccepted()};
}

TEST_F(ReadoutTest, DroppedFileOpensAsOpenDoes) {
  const QString path = WriteFile("run.txt", kShortRecording);
  Form.ScrollBar1->setValue(-5);
  // Cleared after the scroll, whose own redraw would otherwise stand in Drawn beside the one the
  // load makes.
  Drawn.clear();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  EXPECT_EQ(DragAndDrop(Form, data), std::make_pair(true, true));
  EXPECT_TRUE(Recorder.Reports.empty());
  EXPECT_EQ(Form.CurrentRun->SampleCount, 4);
  // The bar's maximum is 100 before a run is loaded, so 1 shows that the load has set the range.
  EXPECT_EQ(Form.ScrollBar1->maximum(), 1);
  EXPECT_EQ(Drawn, std::vector<int32_t>{0});
  EXPECT_EQ(Form.CurrentView.ScrollOffset, 5);
  // The next Open starts at the dropped file.
  EXPECT_EQ(Form.OpenDialog1.FileName, path);
}

TEST_F(ReadoutTest, DroppedBadFileIsReportedWithItsLine) {
  const QString path = WriteFile("bad.txt", "0#10#30#14#0#0#0\n1#z#30#15#0#0#0\n");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  DragAndDrop(Form, data);
  // The first row is good, yet it must not remain: a load that fails on row 2 leaves no samples
  // and draws nothing. The reported line number counts from 1.
  EXPECT_EQ(Form.CurrentRun->SampleCount, 0);
  EXPECT_TRUE(Drawn.empty());
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(Recorder.Reports[0].Message, QStringLiteral("'z' is not a valid integer value."));
  EXPECT_EQ(Recorder.Reports[0].Details, QStringLiteral("Файл: ") + path + QStringLiteral("\nСтрока: 2"));
}

TEST_F(ReadoutTest, DropsOfAnythingButOneFileAreRefused) {
  const QString a = WriteFile("a.txt", kShortRecording);
  const QString b = WriteFile("b.txt", kShortRecording);
  ASSERT_TRUE(QDir(Folder.path()).mkdir("folder"));
  struct Refused {
    const char* name;
    std::function<void(QMimeData&)> fill;
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  };
  // The text case holds the path of a file that exists, and the last case a usable file URL, so
  // they are refused for the kind of data and for the missing copy action alone.
  const Refused cases[] = {
      {"two files", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}); }},
      {"a folder", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(Folder.filePath("folder"))}); }},
      {"a missing file", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(Folder.filePath("none.txt"))}); }},
      {"a web address", [](QMimeData& d) { d.setUrls({QUrl("https://example.org/run.txt")}); }},
      {"text", [&](QMimeData& d) { d.setText(a); }},
      {"a move only", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(a)}); }, Qt::MoveAction},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, because fill() adds to what is there: with a shared one the text
    // case would still carry the web address.
    QMimeData data;
    c.fill(data);
    EXPECT_EQ(DragAndDrop(Form, data, c.actions), std::make_pair(false, false));
  }
  EXPECT_EQ(Form.CurrentRun->SampleCount, 0);
  // The starting maximum, together with the empty lists below, shows that none of the refused
  // drops began a load.
  EXPECT_EQ(Form.ScrollBar1->maximum(), 100);
  EXPECT_TRUE(Drawn.empty());
  EXPECT_TRUE(Recorder.Reports.empty());
  EXPECT_TRUE(Form.OpenDialog1.FileName.isEmpty());
}

TEST_F(ReadoutTest, EditsLeaveDropsToTheWindow) {
  EXPECT_TRUE(Form.acceptDrops());
  // A QLineEdit accepts drops by default and would take a file dropped on it as text, before the
  // window could open it.
  EXPECT_FALSE(Form.Edit1->acceptDrops());
  EXPECT_FALSE(Form.Edit2->acceptDrops());
}

}  // namespace
}  // namespace lenta::testing
