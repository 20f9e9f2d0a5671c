// Opening a recording after another: the view its review was made in, and
// the chart of the new run free of the former run's remarks.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>
#include <optional>

#include "FormFixture.h"
#include "app/ReviewSession.h"

namespace lenta::testing {
namespace {

constexpr uint32_t kOrange = 0xFF000000u | kRemarkColor;

class ReviewedRunTest : public FormTest {
 protected:
  ReviewedRunTest() {
    Form.Reviewing->AskToSave = [] { return 0; };
  }
  // The former run, looked at 10 m/px around km 42.
  void LookAtFormerRun() {
    Open(WriteFile(QStringLiteral("former.txt"), SteadyRun(2000, 50)));
    Form.Edit1->setText(QStringLiteral("10"));
    Form.Button2Click();
    Form.ScrollBar1->setValue(4200);
    ASSERT_EQ(Form.CurrentView.ScrollOffset, -4200);
  }
  int64_t OrangePixels() const { return std::count(Picture().Pixels.begin(), Picture().Pixels.end(), kOrange); }
};

TEST_F(ReviewedRunTest, AReviewedRunOpensAtItsMarkerOrItsStartAtTheReviewsScale) {
  struct Case {
    const char* name;
    std::optional<Extended> markerA, markerB;
    int32_t offset;  // the view's, after the opening
  };
  // At 25 m/px marker A at 50 km lies in column 2000 of the run, drawn at
  // the middle column 492; B alone stands there as A does.
  const Case cases[] = {{"marked.txt", 50'000, 70'000, 492 - 2000},
                        {"only-b.txt", std::nullopt, 50'000, 492 - 2000},
                        {"unmarked.txt", std::nullopt, std::nullopt, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString reviewed = WriteFile(QString::fromUtf8(c.name), SteadyRun(3000, 40));
    Open(reviewed);
    Form.Image1->Markers().Clear();
    if (c.markerA) Form.SetMarker(Marker::A, *c.markerA);
    if (c.markerB) Form.SetMarker(Marker::B, *c.markerB);
    Form.Reviewing->SaveTo(Form.Reviewing->SuggestedReviewPath());

    LookAtFormerRun();
    Drawn.clear();
    Open(reviewed);
    ASSERT_TRUE(Recorder.Reports.empty());
    EXPECT_EQ(Form.Edit1->text(), QStringLiteral("25"));
    EXPECT_EQ(Form.CurrentView.Scale, 25);
    EXPECT_EQ(Form.MarkerA(), c.markerA);
    EXPECT_EQ(Form.MarkerB(), c.markerB);
    EXPECT_EQ(Form.CurrentView.ScrollOffset, c.offset);
    EXPECT_EQ(Form.ScrollBar1->value(), -c.offset);
    ASSERT_FALSE(Drawn.empty());
    EXPECT_EQ(Drawn.back(), c.offset);
    // The next redraw, a mouse movement's, stays there.
    Form.Image1->ShowCrosshair(300, 300);
    EXPECT_EQ(Drawn.back(), c.offset);
  }
}

TEST_F(ReviewedRunTest, TheNewRunsChartShowsNoneOfTheFormerRunsRemarks) {
  Open(WriteFile(QStringLiteral("former.txt"), SteadyRun(600, 20)));
  Form.Reviewing->AddRemark(1000, QStringLiteral("переезд"));
  ASSERT_GT(OrangePixels(), 0);
  Drawn.clear();
  Open(WriteFile(QStringLiteral("next.txt"), SteadyRun(700, 20)));
  ASSERT_FALSE(Drawn.empty());
  EXPECT_EQ(OrangePixels(), 0);
  EXPECT_EQ(Form.Reviewing->RemarkAtColumn(40), std::nullopt);
  EXPECT_TRUE(Recorder.Reports.empty());
}

}  // namespace
}  // namespace lenta::testing
