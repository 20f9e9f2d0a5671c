// The window's review: remarks painted over the chart, the review saved and
// opened again with its view and markers, a review of another recording
// refused, the one beside a recording opened with it, closing with changes
// not saved, and the report.
#include "app/ReviewSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "FormFixture.h"
#include "app/CalibrationWindow.h"
#include "app/ChartView.h"
#include "app/RecordingDocument.h"
#include "app/ReviewHost.h"
#include "app/EventsWindow.h"
#include "app/RunLoading.h"
#include "app/WindowMessages.h"
#include "data/Error.h"
#include "data/Loader.h"
#include "export/ReviewFile.h"
#include "tests/data/Fifo.h"

namespace lenta::testing {
namespace {

constexpr uint32_t kOrange = 0xFF000000u | kRemarkColor;

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

TEST_F(FormTest, AReviewIsSavedAndOpenedAgainWithItsViewMarkersAndRemarks) {
  const QString run = WriteFile(QStringLiteral("run.txt"), SteadyRun(600, 20));
  Open(run);
  ReviewSession& review = *Form.Reviewing;
  EXPECT_TRUE(review.Button->isEnabled());
  EXPECT_FALSE(review.Unsaved());
  // A remark at 1000 m lies in column 40 at 25 m per pixel.
  review.AddRemark(1000, QStringLiteral("переезд"));
  EXPECT_TRUE(review.Unsaved());
  EXPECT_EQ(Pixel(40, 3), kOrange);
  EXPECT_EQ(review.RemarkAtColumn(42), std::optional<size_t>(0));
  EXPECT_EQ(review.RemarkAtColumn(60), std::nullopt);
  int changes = 0;
  QObject::connect(&review, &ReviewSession::Changed, [&changes] { ++changes; });
  review.SetVerdict({EventKind::Stop, 3, 9}, Verdict::Confirmed);
  review.SetComment({EventKind::Stop, 3, 9}, QStringLiteral("по расписанию"));
  EXPECT_EQ(changes, 2);
  Form.SetMarker(Marker::A, 250);
  Form.Edit2->setText(QStringLiteral("12.5"));
  Form.RadioButton2->setChecked(true);
  Form.Button2Click();

  const QString saved = review.SuggestedReviewPath();
  EXPECT_EQ(saved, run + QStringLiteral(".lenta.json"));
  review.SaveTo(saved);
  EXPECT_FALSE(review.Unsaved());
  const Review file = LoadReviewFile(QFile::encodeName(saved).toStdString());
  EXPECT_EQ(file.RecordingName, "run.txt");
  EXPECT_EQ(file.View.StartKm, "12.5");
  EXPECT_FALSE(file.View.CountUp);
  EXPECT_EQ(file.MarkerA, Extended{250});
  EXPECT_EQ(file.VerdictOf({EventKind::Stop, 3, 9}), Verdict::Confirmed);

  // The window moves on; opening the review brings its view back.
  Form.Edit2->setText(QStringLiteral("0"));
  Form.RadioButton1->setChecked(true);
  Form.Image1->ClearMarkers();
  review.RemoveRemark(0);
  review.OpenFrom(saved);
  EXPECT_EQ(Form.Edit2->text(), QStringLiteral("12.5"));
  EXPECT_TRUE(Form.RadioButton2->isChecked());
  EXPECT_EQ(Form.MarkerA(), Extended{250});
  ASSERT_EQ(review.Current().Remarks.size(), 1u);
  // The chart opens at marker A, the run's start as near the left edge as
  // the scroll range lets it stand.
  EXPECT_EQ(Form.CurrentView.ScrollOffset, 10);
  EXPECT_EQ(Pixel(50, 3), kOrange);
  EXPECT_FALSE(review.Unsaved());
  // Saved again unchanged, it has the same bytes.
  const QByteArray bytes = ReadAll(saved);
  review.SaveTo(saved);
  EXPECT_EQ(ReadAll(saved), bytes);

  // The review beside the recording comes with it when it is opened.
  Form.Edit2->setText(QStringLiteral("3"));
  Open(run);
  EXPECT_EQ(Form.Edit2->text(), QStringLiteral("12.5"));
  EXPECT_EQ(review.Current().Remarks.size(), 1u);
  EXPECT_TRUE(Recorder.Reports.empty());
}

// The window's calibration goes into the review and comes back with it, and
// the report reads the true kilometres the window shows.
TEST_F(FormTest, AReviewKeepsTheWindowsCalibration) {
  const QString run = WriteFile(QStringLiteral("run.txt"), SteadyRun(600, 20));
  Open(run);
  ReviewSession& review = *Form.Reviewing;
  const std::vector<CalibrationPoint> points = {{0, 40, 0}, {2000, 42.1L, 0}};
  Form.SetCalibrationPoints(points);
  ASSERT_NE(Form.CurrentView.TrueKm, nullptr);
  const QString saved = review.SuggestedReviewPath();
  review.SaveTo(saved);
  const Review file = LoadReviewFile(QFile::encodeName(saved).toStdString());
  ASSERT_EQ(file.Calibration.size(), 2u);
  EXPECT_EQ(file.Calibration[1].Metres, 2000);
  EXPECT_EQ(file.Calibration[1].Km, 42.1L);

  Form.SetCalibrationPoints({});
  EXPECT_EQ(Form.CurrentView.TrueKm, nullptr);
  review.OpenFrom(saved);
  ASSERT_NE(Form.CurrentView.TrueKm, nullptr);
  EXPECT_EQ(Form.CurrentView.TrueKm->KmAt(1000), 41.05L);
  ASSERT_EQ(Form.TrueKmWindow->Points().Entries.size(), 2u);
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(FormTest, AReviewOfAnotherRecordingIsRefusedAndChangesNothing) {
  const QString first = WriteFile(QStringLiteral("first.txt"), SteadyRun(300, 20));
  const QString second = WriteFile(QStringLiteral("second.txt"), SteadyRun(301, 20));
  Open(first);
  Form.Reviewing->AddRemark(100, QStringLiteral("a"));
  const QString path = Folder.filePath(QStringLiteral("first.review.json"));
  Form.Reviewing->SaveTo(path);
  Open(second);
  EXPECT_TRUE(Form.Reviewing->Current().Remarks.empty());
  try {
    Form.Reviewing->OpenFrom(path);
    FAIL() << "opened for another recording";
  } catch (const Error& e) {
    EXPECT_NE(e.Message().find("Разбор относится к записи first.txt (SHA-256 "), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("second.txt (SHA-256 "), std::string::npos) << e.Message();
  }
  EXPECT_TRUE(Form.Reviewing->Current().Remarks.empty());
  EXPECT_EQ(Form.Reviewing->Current().RecordingName, "second.txt");
}

TEST_F(FormTest, ClosingWithUnsavedChangesAsks) {
  Open(WriteFile(QStringLiteral("run.txt"), SteadyRun(300, 20)));
  Form.show();
  int asked = 0;
  int answer = -1;
  Form.Reviewing->AskToSave = [&] {
    ++asked;
    return answer;
  };
  EXPECT_TRUE(Form.close());  // nothing changed: no question
  EXPECT_EQ(asked, 0);
  Form.show();
  Form.Reviewing->AddRemark(100, QStringLiteral("a"));
  EXPECT_FALSE(Form.close());  // called off
  EXPECT_TRUE(Form.isVisible());
  // Saving, its dialog cancelled, keeps the window too.
  answer = 1;
  Form.Reviewing->DialogRunner = [](QFileDialog&) { return QString(); };
  EXPECT_FALSE(Form.close());
  answer = 0;
  EXPECT_TRUE(Form.close());
  EXPECT_EQ(asked, 3);
}

// Opening another recording would drop the review's unsaved changes: it
// asks first, as closing does.
TEST_F(FormTest, OpeningAnotherRecordingWithUnsavedChangesAsks) {
  const QString first = WriteFile(QStringLiteral("first.txt"), SteadyRun(300, 20));
  const QString second = WriteFile(QStringLiteral("second.txt"), SteadyRun(400, 20));
  Open(first);
  int asked = 0;
  int answer = -1;
  Form.Reviewing->AskToSave = [&] {
    ++asked;
    return answer;
  };
  Form.Reviewing->AddRemark(100, QStringLiteral("a"));
  const std::shared_ptr<const lenta::Run> former = Form.CurrentRun;
  Form.OpenRecording(second);  // called off: nothing starts
  EXPECT_FALSE(Form.Loading->Running());
  EXPECT_EQ(Form.CurrentRun, former);
  EXPECT_TRUE(Form.Reviewing->Unsaved());
  answer = 0;  // not saved: the other recording opens with a review of its own
  Open(second);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Form.CurrentRun->SampleCount, 401);
  EXPECT_FALSE(Form.Reviewing->Unsaved());
  EXPECT_TRUE(Form.Reviewing->Current().Remarks.empty());
}

TEST_F(FormTest, TheReportIsWrittenFromTheWindow) {
  Open(WriteFile(QStringLiteral("run.txt"), SteadyRun(900, 25)));
  Form.Reviewing->AddRemark(5000, QStringLiteral("замечание"));
  const QString pdf = Folder.filePath(QStringLiteral("report.pdf"));
  Form.Reviewing->DialogRunner = [&](QFileDialog&) { return pdf; };
  Form.Reviewing->ReportClick();
  EXPECT_TRUE(Recorder.Reports.empty());
  EXPECT_TRUE(ReadAll(pdf).startsWith("%PDF-"));
  // The recording itself is never the report.
  Form.Reviewing->DialogRunner = [&](QFileDialog&) { return Form.Snapshot().RecordingPath; };
  Form.Reviewing->ReportClick();
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(Recorder.Reports[0].Message, QStringLiteral("Сохранение заменило бы открытую запись."));
}

// Opening a recording with a FIFO beside it where its review would lie
// refuses the FIFO at once, naming it, and the run is shown.
TEST_F(FormTest, AFifoBesideTheRecordingIsRefusedWithoutWaiting) {
  const QString run = WriteFile(QStringLiteral("run.txt"), SteadyRun(600, 20));
  const Fifo fifo(QFile::encodeName(run + QStringLiteral(".lenta.json")).toStdString());
  Open(run);
  EXPECT_FALSE(fifo.Released()) << "the window waited on the FIFO";
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(Recorder.Reports[0].Message, QStringLiteral("Это не обычный файл."));
  EXPECT_EQ(Recorder.Reports[0].Details, QStringLiteral("Файл: ") + run + QStringLiteral(".lenta.json"));
  EXPECT_TRUE(Form.Reviewing->Button->isEnabled());
  EXPECT_FALSE(Drawn.empty());
}

// A remark goes only on the run: past its end, where the chart is blank, it
// is refused, as a review's remark outside its run is.
TEST_F(FormTest, ARemarkPastTheRunsEndIsRefused) {
  ReviewSession& review = *Form.Reviewing;
  review.AskRemarkText = [](const QString&) { return std::optional<QString>(QStringLiteral("здесь")); };
  review.AskToSave = [] { return 0; };
  // Away from the chart, the crosshair's remark goes to the chart's middle.
  QCursor::setPos(-10000, -10000);
  const struct {
    int Seconds;
    bool Added;
  } cases[] = {{3000, true}, {100, false}};
  for (const auto& c : cases) {
    Open(WriteFile(QStringLiteral("run%1.txt").arg(c.Seconds), SteadyRun(c.Seconds, 20)));
    Recorder.Reports.clear();
    review.RemarkAtCrosshair();
    EXPECT_EQ(review.Current().Remarks.size(), c.Added ? 1u : 0u) << c.Seconds;
    ASSERT_EQ(Recorder.Reports.size(), c.Added ? 0u : 1u) << c.Seconds;
    if (!c.Added) {
      EXPECT_TRUE(Recorder.Reports[0].Message.startsWith(QStringLiteral("Замечание у ")));
      EXPECT_TRUE(Recorder.Reports[0].Message.endsWith(QStringLiteral(" м пройденного пути лежит вне записи.")));
    }
  }
}

// A FIFO chosen in the window as a review, a limits or a calibration file is
// refused at once, naming it.
TEST_F(FormTest, TheWindowRefusesAFifoChosenAsAFileWithoutWaiting) {
  Open(WriteFile(QStringLiteral("run.txt"), SteadyRun(600, 20)));
  Form.Button5Click();
  Form.CalibrationClick();
  ASSERT_NE(Form.Events, nullptr);
  ASSERT_NE(Form.TrueKmWindow, nullptr);
  const std::pair<const char*, std::function<void(const QString&)>> cases[] = {
      {"review", [&](const QString& path) { Form.Reviewing->OpenFrom(path); }},
      {"limits", [&](const QString& path) { Form.Events->LoadLimits(path); }},
      {"calibration", [&](const QString& path) { Form.TrueKmWindow->LoadFile(path); }},
  };
  for (const auto& [what, open] : cases) {
    const QString path = Folder.filePath(QString::fromLatin1(what));
    const Fifo fifo(QFile::encodeName(path).toStdString());
    try {
      open(path);
      ADD_FAILURE() << what << " read from a FIFO";
    } catch (const FileError& e) {
      EXPECT_EQ(WindowMessage(e), "Это не обычный файл") << what;
      EXPECT_EQ(e.FileName(), path);
    }
    EXPECT_FALSE(fifo.Released()) << what << ": the window waited on the FIFO";
  }
}

// A broken review, or one with a remark outside the run, is refused in
// Russian with its line named once, beside the file.
TEST_F(FormTest, ABrokenReviewIsRefusedInRussianNamingItsLineOnce) {
  const QString run = WriteFile(QStringLiteral("run.txt"), SteadyRun(600, 20));
  Open(run);
  Form.Reviewing->AddRemark(1000, QStringLiteral("переезд"));
  const QString good = Folder.filePath(QStringLiteral("good.json"));
  Form.Reviewing->SaveTo(good);
  const std::string json = ReadAll(good).toStdString();
  const auto broken = [&](std::string_view from, std::string_view to) {
    std::string text = json;
    return text.replace(text.find(from), from.size(), to);
  };
  const auto lineOf = [&](std::string_view text) {
    return 1 + std::count(json.begin(), json.begin() + static_cast<std::ptrdiff_t>(json.find(text)), '\n');
  };
  const struct {
    std::string Json;
    QString Message;
    int64_t Line;
  } cases[] = {
      {broken("\"recording\"", "\"recordings\""), QStringLiteral("Файл разбора повреждён: ожидается ключ \"recording\""),
       lineOf("\"recording\"")},
      {broken("\"scale\": 25", "\"scale\": 2.5"), QStringLiteral("Файл разбора повреждён: ожидается целое число."),
       lineOf("\"scale\"")},
      {broken("\"metres\": 1000", "\"metres\": 1e30"),
       QStringLiteral("Замечание у 1e+30 м пройденного пути лежит вне записи."), lineOf("\"metres\": 1000")},
  };
  const QString path = Folder.filePath(QStringLiteral("broken.json"));
  Form.Reviewing->DialogRunner = [&](QFileDialog&) { return path; };
  for (const auto& c : cases) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(c.Json));
    file.close();
    Recorder.Reports.clear();
    Form.Reviewing->OpenClick();
    ASSERT_EQ(Recorder.Reports.size(), 1u);
    EXPECT_EQ(Recorder.Reports[0].Message, c.Message) << Recorder.Reports[0].Message.toStdString();
    EXPECT_EQ(Recorder.Reports[0].Details, QStringLiteral("Файл: %1\nСтрока: %2").arg(path).arg(c.Line))
        << Recorder.Reports[0].Details.toStdString();
  }
}

// The window names the review's limits file relative to the review's folder
// when it lies in or below it, else by its absolute path.
TEST_F(FormTest, AReviewNamesItsLimitsFileRelativeToItsFolder) {
  const QString run = WriteFile(QStringLiteral("run.txt"), SteadyRun(900, 25));
  const QString limits = WriteFile(QStringLiteral("limits.csv"), "from_km,to_km,limit_kmh\n0,100,60\n");
  Open(run);
  Form.Button5Click();
  ASSERT_NE(Form.Events, nullptr);
  Form.Events->LoadLimits(limits);
  const QString beside = Form.Reviewing->SuggestedReviewPath();
  Form.Reviewing->SaveTo(beside);
  EXPECT_TRUE(ReadAll(beside).contains("\"limits\": \"limits.csv\"")) << ReadAll(beside).toStdString();
  ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("sub")));
  const QString below = Folder.filePath(QStringLiteral("sub/r.json"));
  Form.Reviewing->SaveTo(below);
  EXPECT_TRUE(ReadAll(below).contains("\"limits\": \"" + QFile::encodeName(limits) + "\""))
      << ReadAll(below).toStdString();
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(FormTest, SaveWritesTheReviewsOwnFileAndSaveAsAsksForAnother) {
  Open(WriteFile(QStringLiteral("run.txt"), SteadyRun(600, 20)));
  ReviewSession& review = *Form.Reviewing;
  const QString first = Folder.filePath(QStringLiteral("first.lenta.json"));
  const QString second = Folder.filePath(QStringLiteral("second.lenta.json"));
  QString answer = first;
  int asked = 0;
  review.DialogRunner = [&](QFileDialog&) {
    ++asked;
    return answer;
  };
  review.SaveClick();
  EXPECT_EQ(asked, 1);
  review.AddRemark(1000, QStringLiteral("переезд"));
  review.SaveClick();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(review.Unsaved());
  EXPECT_EQ(LoadReviewFile(QFile::encodeName(first).toStdString()).Remarks.size(), 1u);

  answer = second;
  review.SaveAsClick();
  EXPECT_EQ(asked, 2);
  review.RemoveRemark(0);
  review.SaveClick();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(LoadReviewFile(QFile::encodeName(second).toStdString()).Remarks.empty());
  EXPECT_EQ(LoadReviewFile(QFile::encodeName(first).toStdString()).Remarks.size(), 1u);
  EXPECT_TRUE(Recorder.Reports.empty());
}

// A window of its own, not the main one: what the review asks of it.
class FakeReviewHost final : public ReviewHost {
 public:
  QWidget& HostWindow() override { return window; }
  ChartView& Chart() override { return chart; }
  QWidget* ReviewTabBefore() override { return &before; }
  ViewSnapshot Snapshot() const override { return snapshot; }
  const View& ShownView() const override { return snapshot.CurrentView; }
  void ReDrawAtScroll() override {}
  void SaveParts(Review& review) const override {
    review.View.Scale = snapshot.CurrentView.Scale;
    if (chosen) review.LimitsFile = QFile::encodeName(*chosen).toStdString();
  }
  std::optional<QString> ChosenLimitsFile() const override { return chosen; }

  QWidget window;
  ChartView chart{&window};
  QWidget before{&window};
  ViewSnapshot snapshot;
  std::optional<QString> chosen;
};

// The review saves the document's review with the parts the host writes:
// the limits chosen in its events window, or its own while the host has none.
TEST(ReviewSessionHostTest, SavesTheLimitsTheHostChose) {
  QTemporaryDir folder;
  const QString run = folder.filePath(QStringLiteral("run.txt"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(LENTA_SOURCE_DIR "/examples/run.txt"), run));
  struct Case {
    std::optional<QString> Chosen;
    const char* Saved;  // the name of the limits file saved, empty for none
  };
  for (const Case& c : {Case{std::nullopt, "review.csv"}, Case{QString(), ""},
                        Case{folder.filePath(QStringLiteral("chosen.csv")), "chosen.csv"}}) {
    SCOPED_TRACE(c.Saved);
    ReportRecorder recorder;
    FakeReviewHost host;
    host.snapshot.RecordingPath = run;
    host.snapshot.StartKmText = "0";
    host.snapshot.CurrentView.Scale = 10;
    host.chosen = c.Chosen;
    RecordingDocument document;
    document.RecordingPath = run;
    document.CurrentRun = InstallRun(LoadRecordingFile(QFile::encodeName(run).toStdString()));
    Review opened;
    opened.LimitsFile = QFile::encodeName(folder.filePath(QStringLiteral("review.csv"))).toStdString();
    document.StartReview(opened);
    ReviewSession review(host, document);
    const QString saved = folder.filePath(QStringLiteral("run.lenta.json"));
    review.SaveTo(saved);
    const std::string limits = LoadReviewFile(QFile::encodeName(saved).toStdString()).LimitsFile;
    EXPECT_EQ(QFileInfo(QString::fromStdString(limits)).fileName().toStdString(), c.Saved);
    EXPECT_TRUE(document.Clean());
    EXPECT_TRUE(recorder.Reports.empty());
  }
}

}  // namespace
}  // namespace lenta::testing
