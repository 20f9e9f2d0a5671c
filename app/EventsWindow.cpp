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
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/ErrorReporter.h"
#include "app/EventsPlacement.h"
#include "app/EventsTableModel.h"
#include "app/WindowMessages.h"
#include "data/Error.h"
#include "export/EventTable.h"
#include "export/OutputFile.h"

namespace lenta {
namespace {

constexpr QSize kStartSize{900, 420};
// Narrower or lower than this, beside or below the main window, the table
// shows too little to be of use there.
constexpr QSize kSmallestPlacedSize{560, 240};
const char* const kLimitsFilter = "CSV Файлы|*.CSV|Все файлы (*.*)|*.*";
const char* const kSaveFilter = "CSV файлы (*.csv);;Все файлы (*)";
const QString kNoLimits = QStringLiteral("Ограничения скорости не заданы");

// The rows of one kind, or all rows.
class KindFilter final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  void SetKind(std::optional<EventKind> kind) {
    kind_ = kind;
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override {
    if (!kind_) return true;
    const auto& events = static_cast<const EventsTableModel*>(sourceModel())->Events();
    return events[static_cast<size_t>(sourceRow)].Kind == *kind_;
  }

 private:
  std::optional<EventKind> kind_;
};

// Runs a handler of the window's own controls: an error that ends it is
// reported.
template <class Handler>
void Handle(Handler&& handler) {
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
  shown_ = new KindFilter(this);
  shown_->setSourceModel(model_);
  shown_->setSortRole(EventsTableModel::SortRole);

  auto* kindCaption = new QLabel(QStringLiteral("Показать:"), this);
  KindBox = new QComboBox(this);
  KindBox->addItem(QStringLiteral("Все события"));
  for (int kind = 0; kind < kEventKindCount; ++kind) {
    KindBox->addItem(EventsTableModel::KindText(static_cast<EventKind>(kind)), kind);
  }
  kindCaption->setBuddy(KindBox);
  CountLabel = new QLabel(this);

  Table = new QTableView(this);
  Table->setModel(shown_);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setWordWrap(false);
  Table->verticalHeader()->setVisible(false);
  Table->horizontalHeader()->setStretchLastSection(true);
  // The rows stand in the order found until a header is clicked.
  Table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  Table->setSortingEnabled(true);
  Table->installEventFilter(this);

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
  top->addWidget(CountLabel);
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
  connect(Table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { ChooseRow(index.row()); });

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
      ClearLimitsButton->setEnabled(true);
    }
  }
  ShowCount();
}

EventsWindow::~EventsWindow() = default;

void EventsWindow::ShowRun(std::shared_ptr<const Run> run, const KmCounting& km, const QString& recording) {
  if (run != run_) recording_ = recording;
  run_ = std::move(run);
  km_ = km;
  Refresh();
}

const std::vector<Event>& EventsWindow::Events() const { return model_->Events(); }

int EventsWindow::ShownCount() const { return shown_->rowCount(); }

int EventsWindow::SourceRow(int row) const { return shown_->mapToSource(shown_->index(row, 0)).row(); }

const Event& EventsWindow::ShownEvent(int row) const { return Events()[static_cast<size_t>(SourceRow(row))]; }

QString EventsWindow::ShownText(int row, int column) const {
  return shown_->data(shown_->index(row, column)).toString();
}

void EventsWindow::ShowKind(std::optional<EventKind> kind) {
  const int index = kind ? KindBox->findData(static_cast<int>(*kind)) : 0;
  if (KindBox->currentIndex() != index) {
    // The combo box's change comes back here.
    KindBox->setCurrentIndex(index);
    return;
  }
  static_cast<KindFilter*>(shown_)->SetKind(kind);
  ShowCount();
}

void EventsWindow::ShowCount() {
  CountLabel->setText(QStringLiteral("Событий: ") + QString::number(ShownCount()) + QStringLiteral(" из ") +
                      QString::number(static_cast<qsizetype>(Events().size())));
}

void EventsWindow::ChooseRow(int row) {
  if (row < 0 || row >= ShownCount()) return;
  const Event& e = ShownEvent(row);
  emit EventChosen(e.StartMetres, e.EndMetres);
}

QString EventsWindow::SelectionText() const {
  QModelIndexList rows = Table->selectionModel()->selectedRows();
  if (rows.isEmpty()) return {};
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList lines;
  QStringList cells;
  for (int column = 0; column < EventsTableModel::ColumnCount; ++column) cells << EventsTableModel::HeaderText(column);
  lines << cells.join(QLatin1Char('\t'));
  for (const QModelIndex& index : rows) {
    cells.clear();
    for (int column = 0; column < EventsTableModel::ColumnCount; ++column) cells << ShownText(index.row(), column);
    lines << cells.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void EventsWindow::CopySelection() {
  const QString text = SelectionText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void EventsWindow::SaveTableClick() {
  QString fileName;
  if (SaveDialogRunner) {
    fileName = SaveDialogRunner(this);
  } else {
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(QString::fromUtf8(kSaveFilter).split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (!recording_.isEmpty()) {
      const QFileInfo recording(recording_);
      dialog.setDirectory(recording.absolutePath());
      dialog.selectFile(recording.completeBaseName() + QStringLiteral("-events.csv"));
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) fileName = dialog.selectedFiles().front();
  }
  if (fileName.isEmpty()) return;
  SaveTable(fileName);
}

std::string EventsWindow::TableCsv() const {
  std::vector<Event> shown;
  shown.reserve(static_cast<size_t>(ShownCount()));
  for (int row = 0; row < ShownCount(); ++row) shown.push_back(ShownEvent(row));
  std::string csv(EventTableHeader(EventFormat::Csv));
  AppendEventRows(csv, EventFormat::Csv, QFile::encodeName(recording_).toStdString(), shown);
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
  LimitsDialog.Filter = QString::fromUtf8(kLimitsFilter);
  if (!LimitsDialog.Execute(this)) return;
  LoadLimits(LimitsDialog.FileName);
}

void EventsWindow::ReadLimits(const QString& fileName) {
  limits_ = ReadLimitsFile(QFile::encodeName(fileName).toStdString());
  LimitsLabel->setText(QStringLiteral("Ограничения: ") + QFileInfo(fileName).fileName());
  LimitsLabel->setToolTip(fileName);
  ClearLimitsButton->setEnabled(true);
}

void EventsWindow::LoadLimits(const QString& fileName) {
  try {
    ReadLimits(fileName);
  } catch (const Error& error) {
    throw FileError(FeatureError(error), fileName);
  }
  QSettings().setValue(QString::fromLatin1(kLimitsSetting), fileName);
  Refresh();
}

void EventsWindow::ClearLimits() {
  limits_.reset();
  QSettings().remove(QString::fromLatin1(kLimitsSetting));
  LimitsLabel->setText(kNoLimits);
  LimitsLabel->setToolTip({});
  ClearLimitsButton->setEnabled(false);
  Refresh();
}

void EventsWindow::Refresh() {
  std::vector<Event> events;
  if (run_ != nullptr) {
    EventSettings settings;
    settings.Km = km_;
    settings.Limits = limits_ ? &*limits_ : nullptr;
    events = FindEvents(run_->Samples, settings);
  }
  model_->SetEvents(std::move(events));
  Table->resizeColumnsToContents();
  ShowCount();
}

void EventsWindow::PlaceBeside(const QWidget& main) {
  const QScreen* screen = main.screen();
  if (screen == nullptr) return;
  // This window is not framed yet; the desktop frames it as it framed the
  // main window.
  const QSize decoration = main.frameGeometry().size() - main.size();
  const QRect frame = EventsWindowPlace(main.frameGeometry(), size() + decoration, kSmallestPlacedSize + decoration,
                                        screen->availableGeometry());
  resize(frame.size() - decoration);
  move(frame.topLeft());
}

void EventsWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool EventsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Table && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Copy)) {
      CopySelection();
      return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      Handle([this] { ChooseRow(Table->currentIndex().row()); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lenta
