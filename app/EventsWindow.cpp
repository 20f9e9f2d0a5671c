/*
 * Shows the events of a run in a table that can be filtered by kind, sorted, copied and saved as
 * CSV, and lets the user give verdicts and comments. A change of run, limits or thresholds goes to
 * Refresh, which searches at once or in the background; both ways end in ListEvents, which fills
 * the model, fits the columns and renews the count and the stale verdicts. Rows pass through a
 * sorting and filtering proxy, so a shown row has to be mapped back before it indexes the events.
 * Edits come back from the model as callbacks keyed by event, change the window's own review copy
 * if it holds one, and are then signalled.
 */
#include "app/EventsWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>

#include "analysis/Compare.h"
#include "app/ErrorReporter.h"
#include "app/EventsPlacement.h"
#include "app/EventsSearch.h"
#include "app/EventsTableModel.h"
#include "app/WindowMessages.h"
#include "data/Error.h"
#include "export/EventTable.h"
#include "export/OutputFile.h"
#include "export/TableFields.h"

namespace lenta {
namespace {

constexpr QSize kStartSize{900, 420};
const QString kNoLimits = QStringLiteral("Ограничения скорости не заданы");
// The widest the comment column is made, in average characters: a longer
// comment shows whole in its tooltip.
constexpr int kCommentShownCharacters = 24;
// Where even the titles do not fit, the columns least needed beside the
// chart give way first: those wider than their cells for their titles down
// to their cells, then each down to a few characters. The verdict keeps
// its longest word and gives way never.
constexpr EventsTableModel::Column kTitleGivingWay[] = {
    EventsTableModel::Limit, EventsTableModel::Duration, EventsTableModel::MaxSpeed, EventsTableModel::EndKm,
    EventsTableModel::StartKm, EventsTableModel::End, EventsTableModel::Start, EventsTableModel::Kind};
// The second pass, taken when the first has not freed enough. Detail and Comment stand only here,
// since FitToWidth has by then already taken them towards their titles. Verdict is in neither
// list, which is what keeps it whole.
constexpr EventsTableModel::Column kCellsGivingWay[] = {
    EventsTableModel::Limit,  EventsTableModel::End,      EventsTableModel::EndKm,
    EventsTableModel::Duration, EventsTableModel::Detail, EventsTableModel::Comment,
    EventsTableModel::MaxSpeed, EventsTableModel::Start,  EventsTableModel::StartKm, EventsTableModel::Kind};
// Multiplied by the font's average character width; the header's own minimum section size takes
// its place where that is larger.
constexpr int kNarrowestCharacters = 4;
constexpr int kSearchBarCharacters = 12;
// The stale verdicts the tooltip lists; the rest it counts.
constexpr size_t kStaleListed = 20;

// The rows of one kind, or all rows.
class KindFilter final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  // No value lets all rows through. The proxy keeps its earlier answers until the filter is
  // invalidated, so the new kind would not show without the call.
  void SetKind(std::optional<EventKind> kind) {
    kind_ = kind;
    invalidateFilter();
  }

 protected:
  // Row n of the source is taken to be event n, and the source to be an EventsTableModel, as
  // neither cast checks it.
  bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override {
    if (!kind_) return true;
    const auto& events = static_cast<const EventsTableModel*>(sourceModel())->Events();
    return events[static_cast<size_t>(sourceRow)].Kind == *kind_;
  }

 private:
  std::optional<EventKind> kind_;
};

// The table, which tells whether an editor of one of its cells is open and
// how wide a column's cells want to be.
class EventsTable final : public QTableView {
 public:
  using QTableView::QTableView;

  // The view's state and its column size hints are protected in Qt, so the window can reach them
  // only through this subclass.
  bool Editing() const { return state() == EditingState; }
  int CellsWidth(int column) const { return sizeHintForColumn(column); }
  // The width a cell needs to show `text` whole.
  int CellWidth(const QString& text) const {
    // The style measures the text with the view's own font and options, as it would for a real
    // cell. The grid line takes one pixel of the section, hence the 1 added when it is drawn.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.text = text;
    option.features |= QStyleOptionViewItem::HasDisplay;
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() + (showGrid() ? 1 : 0);
  }
  // The width the header's section needs to show its title whole, with
  // room for the sort arrow only where the arrow stands.
  int TitleWidth(int column) const {
    const QHeaderView* header = horizontalHeader();
    const QStyle* style = header->style();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.state |= QStyle::State_Horizontal;
    option.orientation = Qt::Horizontal;
    option.section = column;
    // The title may hold a line break, which the measuring of its size below has to respect.
    option.text = model()->headerData(column, Qt::Horizontal).toString();
    option.sortIndicator = header->isSortIndicatorShown() && header->sortIndicatorSection() == column
                               ? QStyleOptionHeader::SortDown
                               : QStyleOptionHeader::None;
    // What the style keeps of a section for its title: the margins, and the
    // arrow's room beside it.
    constexpr int kWide = 1000;
    // The style is asked how much of a section 1000 wide it leaves to the label; the rest is
    // overhead. If the label gets 980, then 20 is added to the text's width. The trial width must
    // stay well above that overhead.
    option.rect = QRect(0, 0, kWide, header->sizeHint().height());
    const int besides = kWide - style->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
    // A margin more on each side keeps the title clear of the section's
    // frame lines.
    const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
    // With no flags set, the size honours line breaks, so the width is that of the longest line
    // and not of the title run together.
    return header->fontMetrics().size(0, option.text).width() + besides + 2 * margin;
  }
};

// The verdict of a cell chosen from a list; the choice ends the edit.
class VerdictDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Each item carries its verdict as data, and reading and writing go by that data, so the order
  // of the list may change freely. The empty text of no verdict gets words here, as a blank entry
  // could not be recognised.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    for (const Verdict verdict : {Verdict::None, Verdict::Confirmed, Verdict::Dismissed}) {
      const QString text = EventsTableModel::VerdictText(verdict);
      box->addItem(text.isEmpty() ? QStringLiteral("без вердикта") : text, static_cast<int>(verdict));
    }
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling the editor in setEditorData does not end the edit at once.
    connect(box, &QComboBox::activated, this, &VerdictDelegate::CommitAndClose);
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = static_cast<QComboBox*>(editor);
    // A value not in the list is found at -1, which the maximum turns into the first item, no
    // verdict.
    box->setCurrentIndex(std::max(0, box->findData(index.data(Qt::EditRole).toInt())));
  }
  // The model given is the view's proxy, which passes the value on to the events model; from there
  // it reaches SetVerdict through VerdictEdited.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentData(), Qt::EditRole);
  }

 private:
  // The value is committed before the editor is closed, as closing lets the view dispose of the
  // box. The box is known from sender(), so this works only as a slot of its signal.
  void CommitAndClose() {
    auto* box = static_cast<QWidget*>(sender());
    emit commitData(box);
    emit closeEditor(box);
  }
};

// The key on the table that sets the verdict of the selected events: "+"
// confirms, "−" dismisses, Delete or Backspace takes the verdict away.
std::optional<Verdict> VerdictOfKey(const QKeyEvent& key) {
  // Shift is let through because many layouts need it for "+", and the keypad flag because the
  // keypad's keys carry it. With Ctrl, Alt or Meta the key is not a verdict.
  if ((key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != Qt::NoModifier) return std::nullopt;
  switch (key.key()) {
    case Qt::Key_Plus:
      return Verdict::Confirmed;
    case Qt::Key_Minus:
      return Verdict::Dismissed;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      return Verdict::None;
    default:
      return std::nullopt;
  }
}

// A cell of the copied table stays on its line and in its column.
QString OneCell(QString text) {
  // Each tab or line break becomes one space, so "a\tb" is copied as "a b" and cannot shift the
  // cells after it.
  for (QChar& c : text) {
    if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
  }
  return text;
}

// One line of the stale verdicts' tooltip: the event as far as its key and
// the run tell it, then the verdict and the comment.
QString StaleLine(const EventReview& entry, const Run* run) {
  // A stale entry has no event in the list to take texts from, so the start time is read from the
  // run's samples. Without a run, or with a first sample outside it, the time is left out and the
  // sample numbers still identify the event.
  QString line = EventsTableModel::KindText(entry.Event.Kind);
  if (run != nullptr && entry.Event.FirstSample >= 0 && entry.Event.FirstSample < run->SampleCount) {
    const TSample& first = run->Samples[static_cast<size_t>(entry.Event.FirstSample)];
    std::string time;
    AppendTime(time, first.Minutes, first.Seconds);
    line += QStringLiteral(" с ") + QString::fromLatin1(time.c_str());
  }
  line += QStringLiteral(" (отсчёты %1–%2)").arg(entry.Event.FirstSample).arg(entry.Event.LastSample);
  const QString verdict = EventsTableModel::VerdictText(entry.Verdict);
  if (!verdict.isEmpty()) line += QStringLiteral(": ") + verdict;
  // The comment follows a comma after a verdict and a colon without one, so the line has a single
  // colon either way.
  if (!entry.Comment.empty()) line += (verdict.isEmpty() ? QStringLiteral(": «") : QStringLiteral(", «")) +
                                      QString::fromStdString(entry.Comment) + QStringLiteral("»");
  return line;
}

// Runs a handler of the window's own controls: an error that ends it is
// reported.
template <class Handler>
void Handle(Handler&& handler) {
  // The handlers run inside Qt's signal delivery, through which an exception must not pass, so
  // whatever is thrown ends here.
  try {
    handler();
  } catch (...) {
    ReportCurrentException();
  }
}

}  // namespace

EventsWindow::EventsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("События"));
  resize(kStartSize);

  model_ = new EventsTableModel(this);
  search_ = new EventsSearch(this);
  // The result of a background search. Should taking it throw, the error is reported and an empty
  // list is shown, so the count and the stale verdicts are renewed in that case too.
  connect(search_, &EventsSearch::Found, this, [this] {
    std::vector<Event> events;
    try {
      events = search_->TakeEvents();
    } catch (...) {
      ReportCurrentException();
    }
    ListEvents(std::move(events));
  });
  shown_ = new KindFilter(this);
  shown_->setSourceModel(model_);
  // Without this role the proxy would compare the displayed texts, putting "100" before "20".
  shown_->setSortRole(EventsTableModel::SortRole);

  auto* kindCaption = new QLabel(QStringLiteral("Показать:"), this);
  KindBox = new QComboBox(this);
  // This item has no data, and the handler of the box reads the missing data as no filter.
  KindBox->addItem(QStringLiteral("Все события"));
  for (int kind = 0; kind < kEventKindCount; ++kind) {
    KindBox->addItem(EventsTableModel::KindText(static_cast<EventKind>(kind)), kind);
  }
  kindCaption->setBuddy(KindBox);
  CountLabel = new QLabel(this);
  StaleLabel = new QLabel(this);
  StaleLabel->hide();

  Table = new EventsTable(this);
  Table->setModel(shown_);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Only the verdict and the comment are editable, and only with a review.
  Table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  Table->setItemDelegateForColumn(EventsTableModel::Verdict, new VerdictDelegate(Table));
  Table->setColumnHidden(EventsTableModel::Verdict, true);
  Table->setColumnHidden(EventsTableModel::Comment, true);
  // The model does not change the review itself. SetVerdict and SetComment decide whether the
  // window's copy is changed and send the signals.
  model_->VerdictEdited = [this](const EventKey& key, Verdict verdict) { SetVerdict(key, verdict); };
  model_->CommentEdited = [this](const EventKey& key, const QString& comment) { SetComment(key, comment); };
  Table->setWordWrap(false);
  Table->verticalHeader()->setVisible(false);
  // A selected row highlights every section, which tells nothing.
  Table->horizontalHeader()->setHighlightSections(false);
  // The rows stand in the order found until a header is clicked.
  Table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  // Turning sorting on sorts at once by the section that has the indicator, so the indicator has
  // to be cleared before this.
  Table->setSortingEnabled(true);
  // The table is watched for its keys and the viewport for its resizes; eventFilter tells them
  // apart by the watched object.
  Table->installEventFilter(this);
  Table->viewport()->installEventFilter(this);
  // Another column made wider or narrower by hand, the detail column takes
  // what it leaves; a comment's width set by hand is kept.
  connect(Table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    // FitToWidth resizes sections itself, which comes back here. Without this test the narrowed
    // widths would be stored as wanted ones, and the fitting would call itself again.
    if (fitting_) return;
    // Its width is computed anew at each fitting from what the others leave, so there is nothing
    // to keep.
    if (column == EventsTableModel::Detail) return;
    wanted_[static_cast<size_t>(column)] = width;
    FitToWidth();
  });
  // The arrow moves from one header to another, which need other widths.
  connect(Table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int column) {
    // TitleWidth counts the arrow's room only for the sorted section, so both the old and the new
    // one are measured again, which also replaces widths set by hand there. Section -1, meaning no
    // sorting, is ignored by FitColumn.
    FitColumn(sortedColumn_);
    FitColumn(column);
    sortedColumn_ = column;
    FitToWidth();
  });

  SearchBar = new QProgressBar(this);
  // An empty range makes the bar show activity without a share done, as the search reports none
  // here.
  SearchBar->setRange(0, 0);
  SearchBar->setTextVisible(false);
  SearchBar->setMaximumWidth(SearchBar->fontMetrics().averageCharWidth() * kSearchBarCharacters);
  SearchBar->hide();

  LimitsButton = new QPushButton(QStringLiteral("Ограничения..."), this);
  ClearLimitsButton = new QPushButton(QStringLiteral("Сбросить ограничения"), this);
  LimitsLabel = new QLabel(kNoLimits, this);
  SaveButton = new QPushButton(QStringLiteral("Сохранить CSV..."), this);
  for (QPushButton* button : {LimitsButton, ClearLimitsButton, SaveButton}) button->setAutoDefault(false);
  ClearLimitsButton->setEnabled(false);

  auto* top = new QHBoxLayout;
  top->addWidget(kindCaption);
  top->addWidget(KindBox);
  top->addStretch(1);
  top->addWidget(SearchBar);
  top->addWidget(CountLabel);
  top->addWidget(StaleLabel);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(LimitsButton);
  bottom->addWidget(ClearLimitsButton);
  bottom->addWidget(LimitsLabel, 1);
  bottom->addWidget(SaveButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Table, 1);
  layout->addLayout(bottom);

  connect(KindBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    const QVariant kind = KindBox->itemData(index);
    ShowKind(kind.isValid() ? std::optional(static_cast<EventKind>(kind.toInt())) : std::nullopt);
  });
  connect(LimitsButton, &QPushButton::clicked, this, [this] { Handle([this] { ChooseLimits(); }); });
  connect(ClearLimitsButton, &QPushButton::clicked, this, [this] { ClearLimits(); });
  connect(SaveButton, &QPushButton::clicked, this, [this] { Handle([this] { SaveTableClick(); }); });
  // The view's index is one of the proxy, whose rows are the ones ChooseRow expects.
  connect(Table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { ChooseRow(index.row()); });

  // ReadLimits is called directly and not through LoadLimits: there is no run to search yet, the
  // name is already in the settings, and nobody is to be told of a new choice.
  const QString remembered = QSettings().value(QString::fromLatin1(kLimitsSetting)).toString();
  if (!remembered.isEmpty()) {
    LimitsDialog.FileName = remembered;
    try {
      ReadLimits(remembered);
    } catch (const Error& error) {
      // Not a message box as the window opens: the label says it, and the
      // file stays remembered, for it may come back (a removable disk).
      LimitsLabel->setText(QStringLiteral("Ограничения из ") + QFileInfo(remembered).fileName() +
                           QStringLiteral(" не прочитаны"));
      LimitsLabel->setToolTip(QString::fromStdString(WindowMessage(FeatureError(error))));
      // No limits are held here, but the button also takes the file's name out of the settings,
      // which is the way to be rid of the message.
      ClearLimitsButton->setEnabled(true);
    }
  }
  ShowCount();
}

EventsWindow::~EventsWindow() = default;

void EventsWindow::ShowRun(std::shared_ptr<const Run> run, const KmCounting& km, const QString& recording) {
  // The same run counted alike, as at a Refresh that changed nothing: the
  // events listed, or being found, stand.
  const bool alike = run_ != nullptr && run == run_ && CountsAlike(km, km_);
  // Compared before the run is moved from. The same run counted anew keeps the recording's name it
  // came with. The name gives the saved table its folder and suggested file name.
  if (run != run_) recording_ = recording;
  run_ = std::move(run);
  km_ = km;
  // No run is never alike, not even after no run, so taking the run away goes through Refresh.
  if (!alike) Refresh();
}

const std::vector<Event>& EventsWindow::Events() const { return model_->Events(); }

int EventsWindow::ShownCount() const { return shown_->rowCount(); }

// Filtering and sorting make shown and source rows differ: where only source rows 2 and 5 pass and
// stand in that order, shown row 1 gives 5.
int EventsWindow::SourceRow(int row) const { return shown_->mapToSource(shown_->index(row, 0)).row(); }

// The row must be a shown one, as it is not checked here. The reference points into the model's
// list and does not outlive the next SetEvents.
const Event& EventsWindow::ShownEvent(int row) const { return Events()[static_cast<size_t>(SourceRow(row))]; }

QString EventsWindow::ShownText(int row, int column) const {
  return shown_->data(shown_->index(row, column)).toString();
}

// Called from code, this runs twice: the first pass only moves the combo box, whose signal calls
// again with the index already matching, and the second sets the filter. Thus the box and the rows
// shown agree whichever of them started the change.
void EventsWindow::ShowKind(std::optional<EventKind> kind) {
  const int index = kind ? KindBox->findData(static_cast<int>(*kind)) : 0;
  if (KindBox->currentIndex() != index) {
    // The combo box's change comes back here.
    KindBox->setCurrentIndex(index);
    return;
  }
  static_cast<KindFilter*>(shown_)->SetKind(kind);
  // The current row may have been filtered away, leaving the arrow keys and Enter nothing to start
  // from. A window not yet visible leaves this to showEvent.
  if (isVisible()) MakeFirstRowCurrent();
  ShowCount();
}

void EventsWindow::ShowCount() {
  // The state last shown is remembered, so the signal goes out once at each change however often
  // the count is renewed. Refresh and ListEvents rely on calling this after the search has started
  // or ended.
  if (Searching() != searchShown_) {
    searchShown_ = Searching();
    SearchBar->setVisible(searchShown_);
    emit SearchingChanged(searchShown_);
  }
  if (Searching()) {
    CountLabel->setText(QStringLiteral("Поиск событий…"));
    return;
  }
  // Rows passing the filter, then all events found: 3 stops among 12 events read "Событий: 3 из
  // 12".
  CountLabel->setText(QStringLiteral("Событий: ") + QString::number(ShownCount()) + QStringLiteral(" из ") +
                      QString::number(static_cast<qsizetype>(Events().size())));
}

// The window keeps a copy of its own, so the caller's review may go away, and edits made in the
// table change only the copy. The test for a first review comes before the pointer is set.
void EventsWindow::ShowReview(const Review& review) {
  const bool first = !review_;
  own_ = review;
  review_ = &*own_;
  ShowReviewColumns(first);
}

// The review stays the caller's and has to outlive its use here. Edits are not written into it but
// only signalled, and ReviewEdited shows what the owner made of them.
void EventsWindow::FollowReview(const Review& review) {
  const bool first = !review_;
  review_ = &review;
  own_.reset();
  ShowReviewColumns(first);
}

void EventsWindow::ReviewEdited() { ShowReviewColumns(false); }

void EventsWindow::SetThresholds(const EventThresholds& thresholds) {
  const bool alike = thresholds.StopSpeed == thresholds_.StopSpeed &&
                     thresholds.StopMinSeconds == thresholds_.StopMinSeconds && thresholds.AuxFall == thresholds_.AuxFall;
  thresholds_ = thresholds;
  // Without a run the thresholds are only kept; the first search after a run is shown takes them
  // up.
  if (!alike && run_ != nullptr) Refresh();
}

void EventsWindow::ShowReviewColumns(bool first) {
  if (first) {
    model_->SetReview(review_);
    Table->setColumnHidden(EventsTableModel::Verdict, false);
    Table->setColumnHidden(EventsTableModel::Comment, false);
    FitColumns();
  } else {
    model_->ReviewChanged();
    // An edit can change only the comment's width: the verdict column is measured for both verdict
    // texts whatever its cells hold.
    FitColumn(EventsTableModel::Comment);
    FitToWidth();
  }
  ShowStale();
}

void EventsWindow::SetVerdict(const EventKey& key, Verdict verdict) {
  // Choosing the verdict an event already has ends here, so no signal reports an edit that changed
  // nothing.
  if (!review_ || review_->VerdictOf(key) == verdict) return;
  // Only an own copy is changed here; for a followed review the signal below is the whole effect.
  // With an own copy the table already shows the verdict when the signal goes out.
  if (own_) {
    own_->SetVerdict(key, verdict);
    ReviewEdited();
  }
  emit VerdictEdited(key, verdict);
}

// The comment is compared and stored as UTF-8. As with a verdict, an unchanged text is dropped, so
// opening and closing the editor signals nothing.
void EventsWindow::SetComment(const EventKey& key, const QString& comment) {
  if (!review_ || review_->CommentOf(key) == comment.toStdString()) return;
  if (own_) {
    own_->SetComment(key, comment.toStdString());
    ReviewEdited();
  }
  emit CommentEdited(key, comment);
}

void EventsWindow::SetSelectedVerdict(Verdict verdict) {
  if (!review_) return;
  QModelIndexList rows = Table->selectionModel()->selectedRows();
  // With nothing selected, the row of the current cell stands in, so the keys work after moving
  // without selecting.
  if (rows.isEmpty() && Table->currentIndex().isValid()) rows << Table->currentIndex();
  // The keys first: a verdict set may sort the rows anew.
  std::vector<EventKey> keys;
  for (const QModelIndex& index : rows) keys.push_back(KeyOf(ShownEvent(index.row())));
  for (const EventKey& key : keys) SetVerdict(key, verdict);
}

// Narrower than having a review pointer: a review with neither a recording's hash nor entries
// still shows its columns, but copies and saved tables leave them out.
bool EventsWindow::HasReview() const {
  return review_ && (!review_->RecordingSha256.empty() || !review_->Events.empty());
}

void EventsWindow::ShowStale() {
  if (!review_) return;
  // No verdict is stale before the events are found.
  if (Searching()) {
    StaleLabel->hide();
    return;
  }
  // Matched against all events found, not the rows shown, so choosing a kind makes no verdict
  // stale. The stale entries are indices into the review's own events.
  const ReviewMatch match = MatchReview(*review_, Events());
  StaleLabel->setVisible(!match.StaleEntries.empty());
  StaleLabel->setText(QStringLiteral("Устаревших вердиктов: ") +
                      QString::number(static_cast<qsizetype>(match.StaleEntries.size())));
  QStringList lines{QStringLiteral("Вердикты событий, которых нет среди найденных "
                                   "(иные ограничения или пороги, чем при разборе):")};
  // With 25 stale entries, 20 are listed and the last line counts the other 5; with 20 or fewer
  // that line is left out.
  const size_t listed = std::min(match.StaleEntries.size(), kStaleListed);
  for (size_t i = 0; i < listed; ++i) {
    lines << StaleLine(review_->Events[static_cast<size_t>(match.StaleEntries[i])], run_.get());
  }
  if (listed < match.StaleEntries.size()) {
    lines << QStringLiteral("… и ещё %1").arg(static_cast<qsizetype>(match.StaleEntries.size() - listed));
  }
  StaleLabel->setToolTip(match.StaleEntries.empty() ? QString() : lines.join(QLatin1Char('\n')));
}

void EventsWindow::ChooseRow(int row) {
  // Enter without a current row arrives here as -1.
  if (row < 0 || row >= ShownCount()) return;
  const Event& e = ShownEvent(row);
  emit EventChosen(e.StartMetres, e.EndMetres);
}

QString EventsWindow::SelectionText() const {
  QModelIndexList rows = Table->selectionModel()->selectedRows();
  if (rows.isEmpty()) return {};
  // The selection lists rows in the order they were selected, while the copy is to follow the
  // table from top to bottom.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  // Verdict is the tenth column, with index 9, so as a count it takes the nine columns before it
  // and leaves out the verdict and the comment.
  const int columns = HasReview() ? EventsTableModel::ColumnCount : EventsTableModel::Verdict;
  QStringList lines;
  QStringList cells;
  for (int column = 0; column < columns; ++column) cells << EventsTableModel::HeaderText(column);
  lines << cells.join(QLatin1Char('\t'));
  for (const QModelIndex& index : rows) {
    cells.clear();
    for (int column = 0; column < columns; ++column) cells << OneCell(ShownText(index.row(), column));
    lines << cells.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void EventsWindow::CopySelection() {
  const QString text = SelectionText();
  // With nothing selected the clipboard keeps what it holds.
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void EventsWindow::SaveTableClick() {
  QString fileName;
  // A runner that is set answers in place of the dialog; an empty name from either means nothing
  // is saved.
  if (SaveDialogRunner) {
    fileName = SaveDialogRunner(this);
  } else {
    QFileDialog dialog(this);
    SetUpWindowFileDialog(dialog, QStringLiteral("Сохранить события"), QString::fromUtf8(kCsvFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (!recording_.isEmpty()) {
      const QFileInfo recording(recording_);
      dialog.setDirectory(recording.absolutePath());
      // Only the last suffix is cut off: a recording "run.1.dat" suggests "run.1-events.csv", in
      // the recording's own folder.
      dialog.selectFile(recording.completeBaseName() + QStringLiteral("-events.csv"));
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) fileName = dialog.selectedFiles().front();
  }
  if (fileName.isEmpty()) return;
  SaveTable(fileName);
}

// Writes what the table shows, in its order: the filter and the sorting both carry over. The
// header and the rows have to be of the same kind, reviewed or not, or the columns would not
// match.
std::string EventsWindow::TableCsv() const {
  std::vector<Event> shown;
  shown.reserve(static_cast<size_t>(ShownCount()));
  for (int row = 0; row < ShownCount(); ++row) shown.push_back(ShownEvent(row));
  const std::string file = QFile::encodeName(recording_).toStdString();
  if (!HasReview()) {
    std::string csv(EventTableHeader(EventFormat::Csv));
    AppendEventRows(csv, EventFormat::Csv, file, shown);
    return csv;
  }
  std::string csv(ReviewedEventTableHeader(EventFormat::Csv));
  AppendReviewedEventRows(csv, EventFormat::Csv, file, shown, *review_);
  return csv;
}

void EventsWindow::SaveTable(const QString& fileName) {
  try {
    OutputFile out(QFile::encodeName(fileName).toStdString(), QFile::encodeName(recording_).toStdString());
    out.Write(TableCsv());
    out.Commit();
  } catch (const Error& error) {
    throw FeatureError(error);
  }
}

void EventsWindow::ChooseLimits() {
  LimitsDialog.Title = QStringLiteral("Открыть ограничения скорости");
  LimitsDialog.Filter = QString::fromUtf8(kCsvFilter);
  if (!LimitsDialog.Execute(this)) return;
  LoadLimits(LimitsDialog.FileName);
}

void EventsWindow::ReadLimits(const QString& fileName) {
  // The reading comes first because it may throw: until it succeeds the limits, their file name
  // and the label all stay as they were.
  limits_ = ReadLimitsFile(QFile::encodeName(fileName).toStdString(), FileKinds::RegularOnly);
  limitsFile_ = fileName;
  LimitsLabel->setText(QStringLiteral("Ограничения: ") + QFileInfo(fileName).fileName());
  LimitsLabel->setToolTip(fileName);
  ClearLimitsButton->setEnabled(true);
}

// Takes a file the user chose. If it cannot be read, the limits in use stay, and neither the
// settings nor the listeners hear of it.
void EventsWindow::LoadLimits(const QString& fileName) {
  try {
    ReadLimits(fileName);
  } catch (const Error& error) {
    throw FileError(FeatureError(error), fileName);
  }
  // Remembered only after a successful reading, so a bad choice does not replace the file the next
  // window opens with.
  QSettings().setValue(QString::fromLatin1(kLimitsSetting), fileName);
  Refresh();
  emit LimitsChosen(fileName);
}

// Takes a file that is named from elsewhere, so it is neither remembered nor announced. Unlike
// LoadLimits, a failure drops the limits in use, since they belong to another file.
void EventsWindow::TakeLimits(const QString& fileName) {
  try {
    ReadLimits(fileName);
  } catch (const Error& error) {
    limits_.reset();
    limitsFile_.clear();
    LimitsLabel->setText(QStringLiteral("Ограничения не прочитаны: ") + QFileInfo(fileName).fileName());
    LimitsLabel->setToolTip(fileName);
    ClearLimitsButton->setEnabled(false);
    // The events are searched without limits before the error goes on, so the list agrees with the
    // label when the caller gets it.
    Refresh();
    throw FileError(FeatureError(error), fileName);
  }
  Refresh();
}

// The settings forget the file, and an empty name tells the listeners that there are no limits.
// ShowLimits by itself does neither.
void EventsWindow::ClearLimits() {
  QSettings().remove(QString::fromLatin1(kLimitsSetting));
  ShowLimits({});
  emit LimitsChosen({});
}

// Without limits the name is empty, and RestoreFrom takes an empty name as nothing to restore,
// leaving the limits in use untouched.
void EventsWindow::SaveTo(Review& review) const { review.LimitsFile = QFile::encodeName(limitsFile_).toStdString(); }

void EventsWindow::RestoreFrom(const Review& review) {
  // The document's reading holds them already, as the review names them.
  if (!review.LimitsFile.empty()) TakeLimits(QFile::decodeName(review.LimitsFile.c_str()));
}

void EventsWindow::ShowLimits(const QString& fileName) {
  if (!fileName.isEmpty()) {
    TakeLimits(fileName);
    return;
  }
  limits_.reset();
  limitsFile_.clear();
  LimitsLabel->setText(kNoLimits);
  LimitsLabel->setToolTip({});
  ClearLimitsButton->setEnabled(false);
  Refresh();
}

bool EventsWindow::Searching() const { return search_->Running(); }

void EventsWindow::Refresh() {
  EventsSearch::Request request{run_, km_, limits_, thresholds_};
  // A few milliseconds' search: at once.
  if (run_ == nullptr || run_->SampleCount < InlineSearchSamples) {
    // An earlier search, for inputs now replaced, may still be running, so it is cancelled before
    // the new list is shown.
    search_->Cancel();
    ListEvents(EventsSearch::Find(request));
    return;
  }
  // Started before the calls below, since ShowCount and ShowStale both ask whether a search is
  // running. The old events are emptied meanwhile, as they answer the former inputs.
  search_->Start(std::move(request));
  model_->SetEvents({});
  ShowCount();
  ShowStale();
}

// The events go in first because the widths, the count and the stale verdicts are all read from
// the model. Listed comes last, when the window already shows the new state.
void EventsWindow::ListEvents(std::vector<Event> events) {
  model_->SetEvents(std::move(events));
  FitColumns();
  if (isVisible()) MakeFirstRowCurrent();
  ShowCount();
  ShowStale();
  emit Listed();
}

void EventsWindow::PlaceBeside(const QWidget& main) {
  const QScreen* screen = main.screen();
  if (screen == nullptr) return;
  // This window is not framed yet; the desktop frames it as it framed the
  // main window.
  const QSize decoration = main.frameGeometry().size() - main.size();
  // The placing works on whole frames, so the decoration is added to both sizes. A main window of
  // 1000×700 in a frame of 1016×739 gives 16×39, and 900×420 here is placed as 916×459. It is
  // taken off again for resize, which excludes the frame, while move takes the frame's corner.
  const QRect frame = EventsWindowPlace(main.frameGeometry(), size() + decoration, kSmallestPlacedSize + decoration,
                                        screen->availableGeometry());
  resize(frame.size() - decoration);
  move(frame.topLeft());
}

void EventsWindow::FitColumns() {
  for (int column = 0; column < EventsTableModel::ColumnCount; ++column) FitColumn(column);
  FitToWidth();
}

// Only measures: the result goes to wanted_, and FitToWidth has to follow for it to show. Detail
// has no wanted width, and a hidden column keeps its former one.
void EventsWindow::FitColumn(int column) {
  if (column < 0 || column == EventsTableModel::Detail || Table->isColumnHidden(column)) return;
  const auto* table = static_cast<const EventsTable*>(Table);
  const QScopedValueRollback<bool> fitting(fitting_, true);
  int cells = table->CellsWidth(column);
  // Room for both verdict texts is kept even while no cell shows them, so the column does not jump
  // at the first verdict.
  if (column == EventsTableModel::Verdict) {
    for (const Verdict verdict : {Verdict::Confirmed, Verdict::Dismissed}) {
      cells = std::max(cells, table->CellWidth(EventsTableModel::VerdictText(verdict)));
    }
  }
  // Kept apart from the wanted width as the floor of the first pass in FitToWidth, where a wide
  // title gives way but the cells stay whole.
  cellsWidth_[static_cast<size_t>(column)] = cells;
  int width = std::max(cells, table->TitleWidth(column));
  if (column == EventsTableModel::Comment) {
    // With characters 7 wide the limit is 168: cells of 300 get 168, and cells of 40 under a title
    // of 60 get 60. The title comes last in the comparison, so it wins even over the limit.
    const int widest = Table->fontMetrics().averageCharWidth() * kCommentShownCharacters;
    width = std::max(table->TitleWidth(column), std::min(width, widest));
  }
  wanted_[static_cast<size_t>(column)] = width;
}

// Shares out the viewport's width, starting each time from the wanted widths and not the present
// ones, so columns narrowed in a small window get their width back in a larger one.
void EventsWindow::FitToWidth() {
  const auto* table = static_cast<const EventsTable*>(Table);
  QHeaderView* header = Table->horizontalHeader();
  const QScopedValueRollback<bool> fitting(fitting_, true);
  auto shown = [this](int column) { return !Table->isColumnHidden(column); };
  const int room = Table->viewport()->width();
  std::array<int, EventsTableModel::ColumnCount> widths{};
  int used = 0;
  for (int column = 0; column < EventsTableModel::ColumnCount; ++column) {
    if (column != EventsTableModel::Detail && column != EventsTableModel::Comment && shown(column)) {
      widths[static_cast<size_t>(column)] = wanted_[static_cast<size_t>(column)];
      used += widths[static_cast<size_t>(column)];
    }
  }
  const int detailTitle = table->TitleWidth(EventsTableModel::Detail);
  if (shown(EventsTableModel::Comment)) {
    // Where the detail column is down to its title, the comment gives way,
    // down to its own title.
    const int comment = std::max(table->TitleWidth(EventsTableModel::Comment),
                                 std::min(wanted_[EventsTableModel::Comment], room - used - detailTitle));
    widths[EventsTableModel::Comment] = comment;
    used += comment;
  }
  // Detail takes what is left. In a room of 800 with a comment wanting 168 and titles of 70 and
  // 60, other columns of 500 leave the comment 168 and Detail 132. Other columns of 700 push both
  // down to their titles, 830 in all, and 30 must be given way below.
  widths[EventsTableModel::Detail] = std::max(detailTitle, room - used);
  used += widths[EventsTableModel::Detail];
  const int narrowest =
      std::max(header->minimumSectionSize(), Table->fontMetrics().averageCharWidth() * kNarrowestCharacters);
  // Columns give in the order listed, each only what is still missing and not below its floor.
  // With 30 too much, a Limit of 80 whose cells need 65 gives 15, and Duration is asked for the
  // other 15.
  auto giveWay = [&](const auto& order, auto floorOf) {
    for (const int column : order) {
      if (used <= room) return;
      int& width = widths[static_cast<size_t>(column)];
      const int floor = std::max(narrowest, floorOf(column));
      if (!shown(column) || width <= floor) continue;
      const int given = std::min(used - room, width - floor);
      width -= given;
      used -= given;
    }
  };
  giveWay(kTitleGivingWay, [this](int column) { return cellsWidth_[static_cast<size_t>(column)]; });
  // A floor of 0 leaves only the narrowest width to stop at, so here cells are cut too. What still
  // does not fit is left to the table's scrolling.
  giveWay(kCellsGivingWay, [](int) { return 0; });
  for (int column = 0; column < EventsTableModel::ColumnCount; ++column) {
    if (shown(column)) header->resizeSection(column, widths[static_cast<size_t>(column)]);
  }
}

void EventsWindow::MakeFirstRowCurrent() {
  // A current row that is still valid is kept, so a new filter or list does not take the user's
  // place away.
  if (!Table->currentIndex().isValid() && ShownCount() > 0) Table->setCurrentIndex(shown_->index(0, 0));
}

void EventsWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Opened, the window's keys are the table's: the arrows move along the
  // events from the first, and Enter chooses one.
  if (!event->spontaneous()) {
    MakeFirstRowCurrent();
    Table->setFocus(Qt::OtherFocusReason);
  }
}

void EventsWindow::keyPressEvent(QKeyEvent* event) {
  // A plain widget does not close on Escape as a dialog does. The key arrives here only when no
  // child has taken it.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool EventsWindow::eventFilter(QObject* watched, QEvent* event) {
  // The viewport is watched and not the window, since its width also changes when the vertical
  // scroll bar comes or goes.
  if (watched == Table->viewport() && event->type() == QEvent::Resize) FitToWidth();
  // The keys an editor leaves (Enter among them, which ends the edit) come
  // on to the table while it edits: they only end the edit.
  if (watched == Table && event->type() == QEvent::KeyPress && !static_cast<EventsTable*>(Table)->Editing()) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Taken before the table sees it, as the view's own handling would copy the current cell
    // alone.
    if (key->matches(QKeySequence::Copy)) {
      CopySelection();
      return true;
    }
    // Delete gives a value too, Verdict::None, which differs from no value for a key that is no
    // verdict key. Without a review these keys go on to the table.
    if (const std::optional<Verdict> verdict = VerdictOfKey(*key); verdict && review_) {
      SetSelectedVerdict(*verdict);
      return true;
    }
    // F2 edits the comment of the current row unless its verdict is current.
    const QModelIndex current = Table->currentIndex();
    // With the verdict current the key goes on to the table, whose own edit key opens the list of
    // verdicts.
    if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier && review_ && current.isValid() &&
        current.column() != EventsTableModel::Verdict) {
      Table->edit(current.siblingAtColumn(EventsTableModel::Comment));
      return true;
    }
    // The keypad's Enter carries the keypad flag, which is masked out; with any other modifier the
    // key is left to the table.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      Handle([this] { ChooseRow(Table->currentIndex().row()); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lenta
