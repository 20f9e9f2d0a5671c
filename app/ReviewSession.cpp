/*
 * Ties the review of the open recording to the window: its menu and shortcuts, its files, the PDF
 * report and the remarks flagged on the chart. File commands run inside Report, which shows a
 * failure instead of letting it out; edits go to RecordingDocument, whose signals come back as
 * Changed and as a redraw. StartForLoadedRun has to follow a load, since it enables the button and
 * sets reviewedRun_, without which remarks are neither painted nor found. Saving and opening
 * replace the document's review only after the file work has succeeded.
 */
#include "app/ReviewSession.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QShortcut>
#include <QToolTip>
#include <cerrno>
#include <fstream>

#include "analysis/Limits.h"
#include "analysis/Place.h"
#include "app/ErrorReporter.h"
#include "app/EventsWindow.h"
#include "app/RecordingDocument.h"
#include "app/RemarksDialog.h"
#include "app/ChartView.h"
#include "app/ReviewHost.h"
#include "app/TOpenDialog.h"
#include "app/WindowMessages.h"
#include "chart/RenderSettings.h"
#include "data/Error.h"
#include "data/FixedText.h"
#include "data/NumberReading.h"
#include "data/Processors.h"
#include "data/Sha256.h"
#include "export/OutputFile.h"
#include "export/ReviewFile.h"
#include "print/Report.h"

namespace lenta {
namespace {

// In the band between the go-to edit and "События...".
constexpr QRect kButtonPlace{450, 664, 66, 25};
// A remark's flag: a pole from the top of the chart and a cell with its
// number right of it, in the band above the kilometre labels as the
// markers' letters; the pointer finds it within kFlagReach columns.
constexpr int32_t kFlagHeight = 12;
// Counted on both sides of the pole, so a pointer 4 columns away still finds the flag and one 5
// away does not.
constexpr int32_t kFlagReach = 4;
constexpr int32_t kNumberLeft = 2;
constexpr int32_t kNumberTop = 0;
// The recording is hashed 1 MiB at a time, so the memory used does not grow with its size.
constexpr size_t kDigestChunk = size_t{1} << 20;

// File names go to the file functions in the encoding of the file system, which need not be that
// of the texts shown.
std::string Encoded(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

// Builds the button with its menu, then the shortcuts, and last hooks into the document's signals
// and the events of chart and window. The window is the parent, so Qt deletes the session with it.
ReviewSession::ReviewSession(ReviewHost& host, RecordingDocument& document)
    : QObject(&host.HostWindow()),
      host_(host),
      window_(host.HostWindow()),
      chart_(&host.Chart()),
      document_(document) {
  QWidget& window = window_;
  Button = new QPushButton(QStringLiteral("Разбор"), &window);
  Button->setGeometry(kButtonPlace);
  Button->setAutoDefault(false);
  // Tab comes to it from the go-to edit beside it, and goes on to the chart.
  QWidget::setTabOrder(host.ReviewTabBefore(), Button);
  auto* menu = new QMenu(Button);
  menu->addAction(QStringLiteral("Открыть разбор..."), this, [this] { OpenClick(); });
  // The keys are the shortcuts below, shown beside their items.
  menu->addAction(QStringLiteral("Сохранить разбор\tCtrl+Shift+S"), this, [this] { SaveClick(); });
  menu->addAction(QStringLiteral("Сохранить разбор как..."), this, [this] { SaveAsClick(); });
  menu->addAction(QStringLiteral("Замечание у перекрестия\tIns"), this, [this] { RemarkAtCrosshair(); });
  menu->addAction(QStringLiteral("Замечания..."), this, [this] { RemarksClick(); });
  menu->addAction(QStringLiteral("Отчёт..."), this, [this] { ReportClick(); });
  menu->addSeparator();
  // The steps of the review, named in their items; the keys work in every
  // window of the viewer, an edit's own undo before them.
  QUndoStack& steps = document_.Undo();
  UndoAction = steps.createUndoAction(this, QStringLiteral("Отменить"));
  UndoAction->setShortcut(QKeySequence::Undo);
  RedoAction = steps.createRedoAction(this, QStringLiteral("Повторить"));
  RedoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  for (QAction* action : {UndoAction, RedoAction}) {
    action->setShortcutContext(Qt::ApplicationShortcut);
    menu->addAction(action);
    window.addAction(action);
  }
  Button->setMenu(menu);
  // The enabled state doubles as the mark that a recording is there to review: the shortcuts and
  // the chart's context menu test it too. StartForLoadedRun sets it.
  Button->setEnabled(false);

  auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &window);
  connect(save, &QShortcut::activated, this, [this] {
    if (Button->isEnabled()) SaveClick();
  });
  // The remark key works over the chart, where the crosshair is.
  auto* remark = new QShortcut(QKeySequence(Qt::Key_Insert), &host.Chart(), nullptr, nullptr, Qt::WidgetShortcut);
  connect(remark, &QShortcut::activated, this, [this] {
    if (Button->isEnabled()) RemarkAtCrosshair();
  });
  connect(&document_, &RecordingDocument::ReviewChanged, this, [this] { emit Changed(); });
  // Only remarks are drawn by this class, so steps of other parts need no redraw from here.
  // StepApplied comes after ReviewChanged, when the review already holds the new remarks.
  connect(&document_, &RecordingDocument::StepApplied, this, [this](int parts) {
    if (parts & RecordingDocument::Remarks) host_.ReDrawAtScroll();
  });
  host.Chart().installEventFilter(this);
  window.installEventFilter(this);
}

const Review& ReviewSession::Current() const { return document_.Review(); }

bool ReviewSession::Unsaved() const { return !document_.Clean(); }

void ReviewSession::SetVerdict(const EventKey& key, Verdict verdict) { document_.SetVerdict(key, verdict); }

void ReviewSession::SetComment(const EventKey& key, const QString& comment) {
  document_.SetComment(key, comment.toStdString());
}

size_t ReviewSession::AddRemark(Extended metres, const QString& text) {
  return document_.AddRemark(metres, text.toStdString());
}

void ReviewSession::RemoveRemark(size_t index) { document_.RemoveRemark(index); }

void ReviewSession::SetRemarkText(size_t index, const QString& text) {
  document_.SetRemarkText(index, text.toStdString());
}

// Hashes the file on disk, not the samples in memory, so the file must still be at RecordingPath
// when a review is saved or opened or a report written.
std::string ReviewSession::RecordingDigest() const {
  const QString path = document_.RecordingPath;
  std::ifstream in(Encoded(path), std::ios::binary);
  if (!in) throw FeatureError(Error::FromErrno(ENOENT));
  Sha256 hash;
  std::string chunk(kDigestChunk, '\0');
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last read usually falls short and ends the loop, but its bytes still count: a file of
    // 2.5 MiB is added as 1, 1 and 0.5 MiB. gcount() gives the true length each time.
    hash.Add(std::string_view(chunk.data(), static_cast<size_t>(in.gcount())));
  }
  // The loop ends both at the end of the file and on a read error; this tells them apart, so that
  // a digest of half a file is not returned.
  if (in.bad()) throw FeatureError(Error::FromErrno(EIO));
  return Sha256::Hex(hash.Finish());
}

void ReviewSession::StartForLoadedRun() {
  // A failed load leaves the former run, and its review with it.
  if (document_.CurrentRun.get() == reviewedRun_) return;
  reviewedRun_ = document_.CurrentRun.get();
  const QString path = document_.RecordingPath;
  // A run without samples, or one with no file behind it, cannot be reviewed.
  Button->setEnabled(document_.CurrentRun->SampleCount > 0 && !path.isEmpty());
  Review fresh;
  fresh.RecordingName = QFileInfo(path).fileName().toStdString();
  document_.StartReview(std::move(fresh));
  // Forgets the former recording's review file; otherwise a save would write this recording's
  // review over it.
  reviewFile_.clear();
  const QString beside = SuggestedReviewPath();
  // Comes after the fresh review is in place: if the file beside the recording cannot be opened,
  // the failure is shown and the empty review stays, with no file to save to yet.
  if (Button->isEnabled() && QFileInfo::exists(beside)) Report([&] { OpenFrom(beside); });
}

QString ReviewSession::SuggestedReviewPath() const {
  return QString::fromStdString(ReviewPathOf(document_.RecordingPath.toStdString()));
}

QString ReviewSession::SuggestedReportPath() const { return document_.RecordingPath + ".pdf"; }

void ReviewSession::SaveTo(const QString& path) {
  const ViewSnapshot view = host_.Snapshot();
  // Works on a copy, and the document takes it over only once it is written. If the digest or the
  // write fails, the review stays unsaved and reviewFile_ keeps its former value.
  Review saved = Current();
  try {
    saved.RecordingName = QFileInfo(view.RecordingPath).fileName().toStdString();
    saved.RecordingSha256 = RecordingDigest();
    // Settings, markers, calibration and limits are taken from the window as it stands at the
    // save, over what the review held.
    host_.SaveParts(saved);
    SaveReviewFile(saved, Encoded(path), Encoded(view.RecordingPath));
  } catch (const Error& error) {
    throw FeatureError(error);
  }
  document_.Saved(std::move(saved));
  reviewFile_ = path;
}

void ReviewSession::OpenFrom(const QString& path) {
  // Loaded and checked apart from the document: a file that is malformed, belongs to another
  // recording or has a remark outside the run leaves the current review and its steps untouched.
  Review opened;
  try {
    // The window never waits on a FIFO, whether chosen or found beside the recording.
    opened = LoadReviewFile(Encoded(path), FileKinds::RegularOnly);
    CheckReviewIsOf(opened, QFileInfo(document_.RecordingPath).fileName().toStdString(),
                    RecordingDigest());
    CheckRemarksWithinRun(opened, document_.CurrentRun->Samples);
  } catch (const Error& error) {
    const MessageId id = error.Id();
    // These three concern the review file itself, so its path is added to the message; other
    // errors go on without it.
    if (id == MessageId::ReviewMalformed || id == MessageId::InputNotRegular || id == MessageId::RemarkOutsideRun) {
      throw FileError(FeatureError(error), path);
    }
    throw FeatureError(error);
  }
  document_.StartReview(std::move(opened));
  reviewFile_ = path;
  // The window shows the view, the markers and the limits of the review.
  if (ShowOpened) ShowOpened(document_.Review());
}

// Puts the report together from three sources: the view as shown now, the review's verdicts and
// remarks, and the limits file, read afresh. The events are found anew from the run with these
// settings instead of being taken from a window.
void ReviewSession::WriteReport(const QString& path) const {
  const ViewSnapshot view = host_.Snapshot();
  try {
    OutputFile out(Encoded(path), Encoded(view.RecordingPath));
    ReportContent content;
    content.RecordingName = QFileInfo(view.RecordingPath).fileName().toStdString();
    content.Sha256Hex = RecordingDigest();
    const Review& review = Current();
    content.Review = review;
    // Markers come from the window, so the report shows them where they stand even if the review
    // holds others.
    content.Review.MarkerA = view.MarkerA;
    content.Review.MarkerB = view.MarkerB;
    content.RealTape = view.RealTape;
    // The limits chosen in the events window, or else those the review names,
    // even when they cannot be read: the report then says so.
    const std::optional<QString> chosen = host_.ChosenLimitsFile();
    // Both an events window not yet opened and one with no file chosen fall back on the reading's
    // file. If that is empty too, the report has no limits and no digest of them.
    content.LimitsFile = chosen && !chosen->isEmpty() ? Encoded(*chosen) : document_.Reading.LimitsFile;
    std::optional<SpeedLimits> limits;
    if (!content.LimitsFile.empty()) {
      LimitsRead read = ReadLimitsFileAndDigest(content.LimitsFile, FileKinds::RegularOnly);
      limits = std::move(read.Limits);
      content.LimitsSha256 = std::move(read.Sha256Hex);
    }
    // The kilometres the window shows: its calibration, if it has one.
    KmCounting km = KmCountingOf(view.StartKmText, view.CountUp);
    km.TrueKm = view.CurrentView.TrueKm;
    // Cleared first, so a window without calibration gives a report without points, even when the
    // review has some.
    content.Review.Calibration.clear();
    if (km.TrueKm) content.Review.Calibration = km.TrueKm->Points();
    // The settings point at the local limits, which therefore have to live until the PDF is
    // written below.
    content.Settings = EventSettings{review.Thresholds, km, limits ? &*limits : nullptr};
    const Run& run = *view.CurrentRun;
    content.Events = FindEvents(run.Samples, content.Settings);
    const PrintSheet sheet = SheetOf(kPapers[0], false);
    RenderSettings settings;
    settings.Scale = PrintScale(kDefaultHundredthsPerKm, sheet);
    settings.StartKm = view.StartKmText;
    // RenderSettings counts the other way round: it holds whether kilometres go down, the view
    // whether they go up.
    settings.CountDown = !view.CountUp;
    View printView = ViewState(settings);
    // Gives the printed tape the same calibration as the events above, so that both name a place
    // by the same kilometre.
    SetTrueKm(printView, km.TrueKm);
    const PrintLayout layout = LayoutReportTape(run, printView, sheet, kDefaultHundredthsPerKm, view.CountUp);
    WriteReportPdf(run, printView, layout, content, out, UsableProcessors());
  } catch (const Error& error) {
    throw FeatureError(error);
  }
}

// Returns an empty path when the user cancels, which the callers take as nothing to do. A file to
// open has to exist; one to save may be new, and its name is filled in.
QString ReviewSession::ChooseFile(const QString& caption, const QString& suggested, const QString& filter,
                                  bool save) {
  QFileDialog dialog(&window_, caption, suggested);
  SetUpWindowFileDialog(dialog, caption, filter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (save) dialog.selectFile(suggested);
  // When set, DialogRunner answers in place of the user and gets the dialog fully set up.
  if (DialogRunner) return DialogRunner(dialog);
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) return dialog.selectedFiles().front();
  return {};
}

// Runs a command and shows whatever it throws. The caller is not told of the failure, so one that
// needs to know looks at the state left behind, as MaySaveFirst does, or sets a flag, as
// AskAndAddRemark does.
template <class Command>
void ReviewSession::Report(Command&& command) {
  try {
    command();
  } catch (...) {
    // Has to be called within the catch block, where there is a current exception to report.
    ReportCurrentException();
  }
}

void ReviewSession::SaveClick() {
  // A review not yet saved or opened from a file has no name, so the first save asks for one.
  if (reviewFile_.isEmpty()) {
    SaveAsClick();
    return;
  }
  Report([this] { SaveTo(reviewFile_); });
}

void ReviewSession::SaveAsClick() {
  Report([this] {
    const QString path = ChooseFile(QStringLiteral("Сохранить разбор"), reviewFile_.isEmpty() ? SuggestedReviewPath() : reviewFile_,
                                    QString::fromUtf8(kReviewFilter), true);
    if (!path.isEmpty()) SaveTo(path);
  });
}

void ReviewSession::OpenClick() {
  Report([this] {
    const QString path = ChooseFile(QStringLiteral("Открыть разбор"), SuggestedReviewPath(),
                                    QString::fromUtf8(kReviewFilter), false);
    if (!path.isEmpty()) OpenFrom(path);
  });
}

void ReviewSession::ReportClick() {
  Report([this] {
    const QString path =
        ChooseFile(QStringLiteral("Отчёт"), SuggestedReportPath(), QString::fromUtf8(kPdfFilter), true);
    if (!path.isEmpty()) WriteReport(path);
  });
}

void ReviewSession::RemarkAtCrosshair() {
  const ChartView& chart = host_.Chart();
  QPoint at = chart.mapFromGlobal(QCursor::pos());
  // Chosen from the button's menu, the pointer is off the chart; the remark then goes to the
  // middle column.
  if (!chart.rect().contains(at)) at = chart.rect().center();
  AskAndAddRemark(at.x());
}

// x is a column of the chart. The distance is worked out before the question is asked, so the
// remark stays at the place first pointed at.
void ReviewSession::AskAndAddRemark(int32_t x) {
  const View& view = host_.ShownView();
  const Extended metres = DistanceAtColumn(x, view.ScrollOffset, view.Scale);
  // Past the run's end the chart is blank; a remark there could not be
  // opened again, as a review's remarks lie on its run.
  bool onTheRun = true;
  Report([&] {
    // A review with this one remark lets the place pass the same check as a file being opened.
    Review place;
    place.Remarks.push_back({metres, {}});
    try {
      CheckRemarksWithinRun(place, document_.CurrentRun->Samples);
    } catch (const Error& error) {
      onTheRun = false;
      // Thrown again so that Report shows it; the flag then stops the method, as Report itself
      // returns normally.
      throw FeatureError(error);
    }
  });
  if (!onTheRun) return;
  const QString where = QStringLiteral("Замечание у %1 м пройденного пути:").arg(QString::fromStdString(FixedText(static_cast<double>(metres), 0)));
  std::optional<QString> text;
  if (AskRemarkText) {
    text = AskRemarkText(where);
  } else {
    bool ok = false;
    const QString typed =
        QInputDialog::getText(&window_, QStringLiteral("Замечание"), where, QLineEdit::Normal, {}, &ok);
    if (ok) text = typed;
  }
  // A blank answer adds nothing; any other text is kept as typed, with its outer spaces.
  if (text && !text->trimmed().isEmpty()) AddRemark(metres, *text);
}

void ReviewSession::ShowRemark(size_t index) {
  const Review& review = Current();
  if (index >= review.Remarks.size()) return;
  ChartView& chart = host_.Chart();
  const int32_t scale = host_.ShownView().Scale;
  const std::optional<int64_t> column = ColumnOf(review.Remarks[index].Metres, scale);
  // Brings the remark to the middle: in a chart 1000 wide, a remark at column 3000 gives the
  // offset 500 - 3000 = -2500, and -2500 + 3000 puts it at 500.
  if (column) chart.SetView(chart.width() / 2 - *column, scale);
}

void ReviewSession::RemarksClick() {
  // Made at the first use and kept by the window; later calls show the same dialog again.
  if (RemarksList == nullptr) RemarksList = new RemarksDialog(*this, &window_);
  // The kilometres may have been read anew since it was last shown.
  RemarksList->Fill();
  RemarksList->show();
  RemarksList->raise();
  RemarksList->activateWindow();
}

QListWidget* ReviewSession::RemarksRows() const { return RemarksList != nullptr ? RemarksList->List : nullptr; }

void ReviewSession::EditRemarkInList(size_t index) {
  RemarksClick();
  // EditRow reads the remark without a check of its own. The list was filled just above, so row
  // and index agree.
  if (index >= Current().Remarks.size()) return;
  RemarksList->List->setCurrentRow(static_cast<int>(index));
  RemarksList->EditRow(index);
}

bool ReviewSession::MayClose() { return MaySaveFirst(QStringLiteral("Разбор изменён. Сохранить его перед закрытием?")); }

bool ReviewSession::MayOpenAnother() {
  return MaySaveFirst(QStringLiteral("Разбор изменён. Сохранить его перед открытием другой записи?"));
}

// True when the caller may go on. An answer of 1 saves, 0 discards and a negative one cancels,
// whether it comes from AskToSave or from the box.
bool ReviewSession::MaySaveFirst(const QString& question) {
  if (!Unsaved()) return true;
  int answer = 0;
  if (AskToSave) {
    answer = AskToSave();
  } else {
    QMessageBox box(QMessageBox::Question, ApplicationTitle(),
                    question, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &window_);
    box.button(QMessageBox::Save)->setText(QStringLiteral("Сохранить"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Не сохранять"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    const int pressed = box.exec();
    answer = pressed == QMessageBox::Save ? 1 : pressed == QMessageBox::Discard ? 0 : -1;
  }
  if (answer < 0) return false;
  if (answer > 0) SaveClick();
  // A save can fail or be cancelled in the file dialog without throwing here. The review is then
  // still unsaved, and the answer is no, so nothing is closed or replaced.
  return answer == 0 || !Unsaved();
}

void ReviewSession::PaintRemarks(Canvas& canvas, int32_t offset, int32_t scale) const {
  // The former run's remarks are not this run's places: the first chart of
  // a new run is drawn before its review starts.
  if (document_.CurrentRun.get() != reviewedRun_) return;
  const Review& review = Current();
  for (size_t i = 0; i < review.Remarks.size(); ++i) {
    const std::optional<int64_t> column = ColumnOf(review.Remarks[i].Metres, scale);
    if (!column) continue;
    // Summed in 64 bits: at a large scale a far remark's column may not fit in 32. It is narrowed
    // only after the check that it lies on the canvas.
    const int64_t x = offset + *column;
    if (x < 0 || x >= canvas.Width()) continue;
    const auto left = static_cast<int32_t>(x);
    canvas.SetPenWidth(1);
    canvas.SetPenColor(kRemarkColor);
    canvas.MoveTo(left, 0);
    canvas.LineTo(left, kFlagHeight);
    canvas.SetBrushStyle(BrushMode::bsSolid);
    canvas.SetBrushColor(clSilver);
    canvas.SetFontColor(kRemarkColor);
    // Numbered from 1 in the order of the review, as in the remarks dialog, so a removal renumbers
    // the flags after it.
    canvas.TextOut(left + kNumberLeft, kNumberTop, std::to_string(i + 1));
  }
}

std::optional<size_t> ReviewSession::RemarkAtColumn(int32_t x) const {
  if (document_.CurrentRun.get() != reviewedRun_) return std::nullopt;
  const View& view = host_.ShownView();
  const Review& review = Current();
  std::optional<size_t> nearest;
  // Starts one past the reach, so the test below needs no separate limit. With flags at 100 and
  // 106, column 103 is 3 from both and the earlier remark wins; column 111 is 5 from the nearer
  // one and finds none.
  int64_t best = kFlagReach + 1;
  for (size_t i = 0; i < review.Remarks.size(); ++i) {
    const std::optional<int64_t> column = ColumnOf(review.Remarks[i].Metres, view.Scale);
    if (!column) continue;
    const int64_t away = std::llabs(view.ScrollOffset + *column - x);
    if (away < best) {
      best = away;
      nearest = i;
    }
  }
  return nearest;
}

void ReviewSession::ContextMenuAt(int32_t x, const QPoint& global) {
  if (!Button->isEnabled()) return;
  QMenu menu(&window_);
  menu.addAction(QStringLiteral("Замечание здесь..."), [this, x] { AskAndAddRemark(x); });
  if (const std::optional<size_t> near = RemarkAtColumn(x)) {
    // The index is copied into the action; the menu runs until it is answered, so the remark found
    // is the one removed.
    menu.addAction(QStringLiteral("Удалить замечание %1").arg(*near + 1), [this, index = *near] { RemoveRemark(index); });
  }
  menu.addSeparator();
  // The same actions as the button's menu, which goes on owning them when this menu is gone.
  menu.addActions(Button->menu()->actions());
  menu.exec(global);
}

// Returning true ends an event here; false lets its receiver handle it.
bool ReviewSession::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::Close) {
    if (!MayClose()) {
      // Refused before the window sees it: ignore() keeps the window open, and true keeps its own
      // close handling from running.
      event->ignore();
      return true;
    }
    return false;
  }
  // The window's members are read only for the events handled here: the
  // filter sees the chart's events while the window is destroyed too.
  const bool onChart = watched == chart_;
  if (onChart && event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // Flags show their text only in the band at the top; lower on the chart the pole is not drawn,
    // and a tooltip there would belong to nothing visible.
    const std::optional<size_t> remark = help->pos().y() <= kFlagHeight ? RemarkAtColumn(help->pos().x()) : std::nullopt;
    if (remark) {
      QToolTip::showText(help->globalPos(), QString::fromStdString(Current().Remarks[*remark].Text), &host_.Chart());
    } else {
      QToolTip::hideText();
    }
    // Handled even without a flag, so that an old tooltip is hidden and none of the chart's own
    // appears.
    return true;
  }
  if (onChart && event->type() == QEvent::ContextMenu) {
    auto* menu = static_cast<QContextMenuEvent*>(event);
    ContextMenuAt(menu->pos().x(), menu->globalPos());
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lenta
