// The open recording's steps: each undone and redone with the review and
// the chart as they were, the edits of one comment as one step, the clean
// state of the saved review, the title, and the questions it asks.
#include "app/RecordingDocument.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string>

#include "FormFixture.h"
#include "app/CalibrationWindow.h"
#include "app/ReviewSession.h"
#include "data/FixedText.h"

namespace lenta::testing {
namespace {

// One key shared by the tests below, so that repeated verdicts and comments land on a single entry
// of the review.
constexpr EventKey kStop{EventKind::Stop, 3, 9};

// Fixture for the tests of the review's undo stack. It opens a run and the Привязка window before
// the test body, because Tie dereferences Form.TrueKmWindow. It works through the form's own
// controls and sessions, and Now() takes the state to compare.
class RecordingDocumentTest : public FormTest {
 public:
  RecordingDocumentTest() {
    // The name run.txt matters: the title test expects it in the window's caption.
    Open(WriteFile(QStringLiteral("run.txt"), SteadyRun(600, 20)));
    Form.CalibrationClick();
  }

  RecordingDocument& Document() { return *Form.Document; }
  ReviewSession& Review() { return *Form.Reviewing; }

  // Ties a marker at column x of the chart to a kilometre in Привязка.
  void Tie(Marker marker, int x, const char* km) {
    CalibrationWindow& window = *Form.TrueKmWindow;
    // Column times scale gives metres from the run's start: column 200 at 25 m per pixel is 5000
    // m. The marker is placed before the kilometre is typed and the button clicked, and placing it
    // adds no step of its own, so one Tie makes one step.
    Form.SetMarker(marker, static_cast<Extended>(x) * Form.CurrentView.Scale);
    (marker == Marker::A ? window.KmA : window.KmB)->setText(QString::fromUtf8(km));
    (marker == Marker::A ? window.SetA : window.SetB)->click();
  }

  // What a step changes: the review's verdicts, remarks and calibration in
  // words, and the chart as drawn.
  struct Shown {
    // Kept as text so that a failed comparison prints which verdict, remark, point or setting
    // differs.
    std::string Review;
    std::vector<uint32_t> Chart;
  };
  Shown Now() {
    // Redraws first, so that the pixels taken at the end belong to the settings and scroll
    // position of this moment.
    Form.ReDrawAtScroll();
    const lenta::Review& review = Document().Review();
    std::string text;
    for (const EventReview& entry : review.Events) {
      // The verdict goes in as its enum number, and the event is told apart by its first sample
      // alone.
      text += "event " + std::to_string(entry.Event.FirstSample) + ' ' +
              std::to_string(static_cast<int>(entry.Verdict)) + ' ' + entry.Comment + '\n';
    }
    for (const Remark& remark : review.Remarks) {
      text += "remark " + FixedText(static_cast<double>(remark.Metres), 3) + ' ' + remark.Text + '\n';
    }
    for (const CalibrationPoint& point : review.Calibration) {
      text += "point " + FixedText(static_cast<double>(point.Metres), 3) + ' ' +
              FixedText(static_cast<double>(point.Km), 3) + '\n';
    }
    // The markers and the view's settings as the chart stands.
    for (const std::optional<Extended>& marker : {Form.MarkerA(), Form.MarkerB()}) {
      text += "marker " + (marker ? FixedText(static_cast<double>(*marker), 3) : std::string("none")) + '\n';
    }
    // Takes what the controls show, not only what was applied, so an undo that restores the view
    // but leaves the old text in a field fails the comparison. RadioButton1 alone tells the
    // counting direction.
    text += "view " + Form.Edit1->text().toStdString() + ' ' + Form.Edit2->text().toStdString() + ' ' +
            std::to_string(Form.RadioButton1->isChecked()) + ' ' + std::to_string(Form.CheckBox1->isChecked()) + ' ' +
            std::to_string(Form.CurrentView.ScrollOffset) + '\n';
    return {text, Picture().Pixels};
  }
};

// One row of the table: Before sets the scene and may be empty, Step makes the single change under
// test. Both take the base fixture because EachStep is declared only after this struct; the rows
// cast down to it, which holds since the one TEST_P that runs them passes an EachStep.
struct StepCase {
  const char* Name;  // as the undo item names it
  std::function<void(RecordingDocumentTest&)> Before, Step;
};

// Gives the table's lambdas named actions to call, hence the public members. Each action but Mark
// and TieTwice makes exactly one step: Mark makes none, TieTwice makes two.
class EachStep : public RecordingDocumentTest, public ::testing::WithParamInterface<StepCase> {
 public:
  void AddRemark() { Review().AddRemark(1000, QStringLiteral("переезд")); }
  void TieOnce() { Tie(Marker::A, 200, "100"); }
  void Mark(Marker marker, int x) { Form.SetMarker(marker, static_cast<Extended>(x) * Form.CurrentView.Scale); }
  // Columns 200 and 600 at 25 m per pixel lie 10 km apart, while the kilometres typed differ by
  // 10.5, so the two points also stretch the scale between them.
  void TieTwice() {
    Tie(Marker::A, 200, "100");
    Tie(Marker::B, 600, "110.5");
  }
  void Clear() { Form.TrueKmWindow->ClearButton->click(); }
  void Choose(float start, float end) { Form.ShowEvent(start, end); }
  // click() emits clicked as a user's press does; setChecked() would not.
  void TickRealTape() { Form.CheckBox1->click(); }
  // Обновить with the edits set so.
  void Refresh(const char* scale, const char* startKm, bool countUp) {
    // The fields and the direction are filled in before the button applies them, and the whole
    // must count as one step.
    Form.Edit1->setText(QString::fromUtf8(scale));
    Form.Edit2->setText(QString::fromUtf8(startKm));
    (countUp ? Form.RadioButton1 : Form.RadioButton2)->setChecked(true);
    Form.Button2->click();
  }
  void EditRemark() {
    // Answers in place of the question for the new text, so the test does not wait for a user. Row
    // 0 must exist already, so the remark is added in Before.
    Review().AskRemarkText = [](const QString&) { return std::optional<QString>(QStringLiteral("мост")); };
    Review().EditRemarkInList(0);
  }
};

TEST_P(EachStep, IsUndoneAndRedoneWithTheReviewAndTheChart) {
  const StepCase& step = GetParam();
  if (step.Before) step.Before(*this);
  const Shown before = Now();
  // Counted after Before, so its steps are left out. The later demand for exactly one more also
  // means the step may not merge into a preceding one of the same kind, as with two runs of
  // Обновить in a row.
  const int steps = Document().Undo().count();
  step.Step(*this);
  const Shown after = Now();
  ASSERT_EQ(Document().Undo().count(), steps + 1);
  // Only the words have to differ; a step is not required to change the chart.
  EXPECT_NE(before.Review, after.Review);
  EXPECT_EQ(Review().UndoAction->text(), QStringLiteral("Отменить ") + QString::fromUtf8(step.Name));
  EXPECT_TRUE(Review().Unsaved());

  Review().UndoAction->trigger();
  const Shown undone = Now();
  EXPECT_EQ(undone.Review, before.Review);
  // Compared inside EXPECT_TRUE so that a mismatch does not print the pixel vectors.
  EXPECT_TRUE(undone.Chart == before.Chart);
  EXPECT_EQ(Review().RedoAction->text(), QStringLiteral("Повторить ") + QString::fromUtf8(step.Name));

  Review().RedoAction->trigger();
  const Shown redone = Now();
  EXPECT_EQ(redone.Review, after.Review);
  EXPECT_TRUE(redone.Chart == after.Chart);
  EXPECT_TRUE(Recorder.Reports.empty());
}

// Several rows share a Russian name, and googletest wants unique ASCII suffixes, so the tests are
// named by index: Step0, Step1 and so on.
INSTANTIATE_TEST_SUITE_P(
    Steps, EachStep,
    ::testing::Values(
        StepCase{"вердикт", {}, [](auto& t) { t.Review().SetVerdict(kStop, Verdict::Confirmed); }},
        StepCase{"комментарий", {}, [](auto& t) { t.Review().SetComment(kStop, QStringLiteral("по расписанию")); }},
        StepCase{"замечание", {}, [](auto& t) { static_cast<EachStep&>(t).AddRemark(); }},
        StepCase{"удаление замечания", [](auto& t) { static_cast<EachStep&>(t).AddRemark(); },
                 [](auto& t) { t.Review().RemoveRemark(0); }},
        StepCase{"правку замечания", [](auto& t) { static_cast<EachStep&>(t).AddRemark(); },
                 [](auto& t) { static_cast<EachStep&>(t).EditRemark(); }},
        // The markers are placed before: they are no part of the step.
        StepCase{"привязку", [](auto& t) { static_cast<EachStep&>(t).Mark(Marker::A, 200); },
                 [](auto& t) { static_cast<EachStep&>(t).TieOnce(); }},
        StepCase{"привязку",
                 [](auto& t) {
                   // Leaves one point tied and marker B already at column 600. Undo does not take
                   // back a marker placed by hand, so moving B within the step would make the
                   // undone state differ from the one before.
                   static_cast<EachStep&>(t).TieOnce();
                   static_cast<EachStep&>(t).Mark(Marker::B, 600);
                 },
                 [](auto& t) { static_cast<EachStep&>(t).Tie(Marker::B, 600, "110.5"); }},
        StepCase{"привязку", [](auto& t) { static_cast<EachStep&>(t).TieTwice(); },
                 [](auto& t) { static_cast<EachStep&>(t).Clear(); }},
        // An event chosen: the markers at its ends and the chart at its start.
        StepCase{"Маркеры A и B", {}, [](auto& t) { static_cast<EachStep&>(t).Choose(4000, 5000); }},
        StepCase{"Маркеры A и B",
                 [](auto& t) {
                   // Markers at 2500 m and 3750 m beforehand: undoing the choice has to bring
                   // these back, not merely clear the event's.
                   static_cast<EachStep&>(t).Mark(Marker::A, 100);
                   static_cast<EachStep&>(t).Mark(Marker::B, 150);
                 },
                 [](auto& t) { static_cast<EachStep&>(t).Choose(6000, 6500); }},
        StepCase{"настройки вида", {}, [](auto& t) { static_cast<EachStep&>(t).Refresh("10", "0", true); }},
        StepCase{"настройки вида", [](auto& t) { static_cast<EachStep&>(t).Refresh("10", "0", true); },
                 [](auto& t) { static_cast<EachStep&>(t).Refresh("10", "120.5", false); }},
        StepCase{"настройки вида", [](auto& t) { static_cast<EachStep&>(t).Choose(4000, 5000); },
                 [](auto& t) { static_cast<EachStep&>(t).TickRealTape(); }}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return "Step" + std::to_string(info.index); });

TEST_F(RecordingDocumentTest, TheEditsOfOneCommentAreOneStep) {
  // Four calls for the same event merge into one step; the comment on another event starts the
  // second. The first undo therefore removes only "другое", and the next one takes away the whole
  // typed text at once.
  for (const char* typed : {"п", "по", "по р", "по расписанию"}) Review().SetComment(kStop, QString::fromUtf8(typed));
  Review().SetComment({EventKind::Stop, 20, 30}, QStringLiteral("другое"));
  EXPECT_EQ(Document().Undo().count(), 2);
  Document().Undo().undo();
  EXPECT_EQ(Document().Review().CommentOf(kStop), "по расписанию");
  Document().Undo().undo();
  EXPECT_EQ(Document().Review().CommentOf(kStop), "");
  EXPECT_FALSE(Review().Unsaved());
}

TEST_F(RecordingDocumentTest, KeepsTheLastHundredSteps) {
  // The verdict alternates so that each of the 150 calls is a real change; verdicts on one event
  // do not merge as comments do.
  for (int i = 0; i < 150; ++i) Review().SetVerdict(kStop, i % 2 == 0 ? Verdict::Confirmed : Verdict::Dismissed);
  EXPECT_EQ(Document().Undo().count(), RecordingDocument::kUndoSteps);
}

TEST_F(RecordingDocumentTest, UndoingToTheSavedReviewMakesItCleanAndTheTitleSaysSo) {
  // The [*] is Qt's placeholder for the modified mark; windowTitle() returns it as it stands, so
  // the mark itself is checked through isWindowModified().
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Расшифровка — run.txt[*]"));
  EXPECT_FALSE(Form.isWindowModified());
  Review().AddRemark(1000, QStringLiteral("переезд"));
  EXPECT_TRUE(Form.isWindowModified());
  // Moves the clean state to the current step, with one remark in the review.
  Review().SaveTo(Review().SuggestedReviewPath());
  EXPECT_FALSE(Form.isWindowModified());
  Review().SetVerdict(kStop, Verdict::Dismissed);
  EXPECT_TRUE(Review().Unsaved());
  Document().Undo().undo();
  EXPECT_FALSE(Review().Unsaved());
  EXPECT_FALSE(Form.isWindowModified());
  // Before the save: changed again.
  Document().Undo().undo();
  // Going back past the save counts as unsaved even though the review is as empty as when the run
  // was opened: what counts is the saved step. One redo returns to it.
  EXPECT_TRUE(Review().Unsaved());
  EXPECT_TRUE(Document().Review().Remarks.empty());
  Document().Undo().redo();
  EXPECT_FALSE(Review().Unsaved());
}

// The settings of a review opened are shown in the controls, not made a
// step: the review opened is clean, with nothing to undo.
TEST_F(RecordingDocumentTest, AReviewOpenedWithItsSettingsIsCleanAndNoStep) {
  Form.Edit1->setText(QStringLiteral("10"));
  Form.CheckBox1->click();
  Form.ShowEvent(4000, 5000);
  const QString path = Review().SuggestedReviewPath();
  Review().SaveTo(path);
  // Moves the controls away from the saved values, so that the checks below pass only if opening
  // the review sets them back.
  Form.Edit1->setText(QStringLiteral("25"));
  Form.CheckBox1->click();
  Review().OpenFrom(path);
  EXPECT_EQ(Form.Edit1->text(), QStringLiteral("10"));
  EXPECT_TRUE(Form.CheckBox1->isChecked());
  EXPECT_EQ(Form.MarkerA(), Extended{4000});
  EXPECT_FALSE(Review().Unsaved());
  // The tick and the chosen event above each made a step, so zero here means that opening a review
  // also drops the earlier history.
  EXPECT_EQ(Document().Undo().count(), 0);
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(RecordingDocumentTest, CalibrationPointsNotSavedAreAskedAboutAndUndoneToNoQuestion) {
  int asked = 0;
  Review().AskToSave = [&asked] {
    ++asked;
    // With this answer the close is refused and the window stays open.
    return -1;
  };
  Form.show();
  Tie(Marker::A, 200, "100");
  Tie(Marker::B, 600, "110.5");
  EXPECT_FALSE(Form.close());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Form.isVisible());
  // Clearing them is a step too: asked about, and undone.
  Form.TrueKmWindow->ClearButton->click();
  EXPECT_EQ(Form.CurrentView.TrueKm, nullptr);
  EXPECT_FALSE(Form.close());
  EXPECT_EQ(asked, 2);
  Review().UndoAction->trigger();
  EXPECT_EQ(Form.TrueKmWindow->Points().Entries.size(), 2u);
  EXPECT_NE(Form.CurrentView.TrueKm, nullptr);
  // Takes back the two ties. With no step left the review is clean again, so the close below goes
  // through and the count of questions stays at 2.
  for (int i = 0; i < 2; ++i) Review().UndoAction->trigger();
  EXPECT_EQ(Form.TrueKmWindow->Points().Entries.size(), 0u);
  EXPECT_TRUE(Form.close());
  EXPECT_EQ(asked, 2);
}

TEST_F(RecordingDocumentTest, ACalibrationGovernsTheStartKilometre) {
  EXPECT_TRUE(Form.Edit2->isEnabled());
  Tie(Marker::A, 200, "100");
  // One tied point is enough to lock the start kilometre.
  EXPECT_FALSE(Form.Edit2->isEnabled());
  EXPECT_TRUE(Form.Edit2->toolTip().contains(QStringLiteral("привязка")));
  Review().UndoAction->trigger();
  EXPECT_TRUE(Form.Edit2->isEnabled());
  EXPECT_TRUE(Form.Edit2->toolTip().isEmpty());
}

TEST_F(RecordingDocumentTest, TheRemarksListGoesToOneAndRemovesIt) {
  Open(WriteFile(QStringLiteral("long.txt"), SteadyRun(6000, 20)));
  Review().AddRemark(1000, QStringLiteral("переезд"));
  Review().AddRemark(60000, QStringLiteral("мост"));
  Review().RemarksClick();
  QListWidget& rows = *Review().RemarksRows();
  ASSERT_EQ(rows.count(), 2);
  EXPECT_EQ(rows.item(1)->text(), QStringLiteral("2. км 60.000 — мост"));
  rows.setCurrentRow(1);
  // Emitted by hand in place of the user activating the row.
  emit rows.itemActivated(rows.item(1));
  // 60 km at 25 m per pixel is column 2400 from the run's start: the chart's middle.
  EXPECT_EQ(Form.CurrentView.ScrollOffset, Form.Image1->width() / 2 - 2400);
  // The button is found by its caption among the list's siblings and acts on the current row, set
  // above.
  for (QPushButton* button : rows.parentWidget()->findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("Удалить")) button->click();
  }
  ASSERT_EQ(rows.count(), 1);
  EXPECT_EQ(Document().Review().Remarks.size(), 1u);
  Review().UndoAction->trigger();
  // The open list follows the undo without being opened again.
  EXPECT_EQ(rows.count(), 2);
}

// The list names each remark's place by the kilometre the grid labels there,
// with the start and direction applied by Обновить.
TEST_F(RecordingDocumentTest, TheRemarksListNamesTheKilometresAsTheGridLabelsThem) {
  Open(WriteFile(QStringLiteral("long.txt"), SteadyRun(6000, 20)));
  Review().AddRemark(1500, QStringLiteral("переезд"));
  // The remark stays at 1500 m throughout and only its naming changes: 0 + 1.5, 100 - 1.5 when
  // counting down, 10.25 + 1.5.
  struct Case {
    const char* StartKm;
    bool CountUp;
    const char* Shown;
  };
  for (const Case& c : {Case{"0", true, "1. км 1.500 — переезд"}, Case{"100", false, "1. км 98.500 — переезд"},
                        Case{"10.25", true, "1. км 11.750 — переезд"}}) {
    Form.Edit2->setText(QString::fromUtf8(c.StartKm));
    (c.CountUp ? Form.RadioButton1 : Form.RadioButton2)->setChecked(true);
    // Applies the fields before the list is asked for, since the list goes by the applied start
    // and direction.
    Form.Button2Click();
    Review().RemarksClick();
    ASSERT_EQ(Review().RemarksRows()->count(), 1);
    EXPECT_EQ(Review().RemarksRows()->item(0)->text(), QString::fromUtf8(c.Shown)) << c.StartKm;
  }
  EXPECT_TRUE(Recorder.Reports.empty());
}

}  // namespace
}  // namespace lenta::testing
