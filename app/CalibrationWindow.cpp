/*
 * Lets the user tie places of the loaded run to true kilometres and hands the resulting
 * calibration to the view. The buttons and edits run their commands through Perform, which turns
 * exceptions into reports. Commands that change the points build a whole new table and pass it to
 * Apply, which has the current run check it before it replaces table_ and trueKm_, refills the
 * list and emits CalibrationChanged. RunReplaced alone bypasses that path. The run is fetched
 * through source_ at each use, so one must be loaded whenever the table has entries.
 */
#include "app/CalibrationWindow.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "analysis/GoTo.h"
#include "analysis/Readout.h"
#include "app/ErrorReporter.h"
#include "app/WindowMessages.h"
#include "data/Error.h"
#include "data/FixedText.h"
#include "data/TimeText.h"
#include "export/OutputFile.h"

namespace lenta {
namespace {

constexpr QSize kStartSize{420, 360};
constexpr int kColumns = 3;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The flags leave out Qt::ItemIsEditable, so a cell can be selected but not typed into. The item
// has no owner until setItem gives it to the table.
QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

// The place of a point as its kind writes it.
QString PlaceText(const CalibrationEntry& entry) {
  switch (entry.Kind) {
    case PlaceKind::Sample:
      return QStringLiteral("отсчёт ") + QString::number(entry.Sample);
    // Minutes counts from midnight, not within the hour: 3725 seconds of the day give Minutes 62
    // and Seconds 5.
    case PlaceKind::Time: {
      TSample at;
      at.Minutes = static_cast<uint16_t>(entry.SecondsOfDay / 60);
      at.Seconds = static_cast<uint16_t>(entry.SecondsOfDay % 60);
      return Text(TimeText(at));
    }
    case PlaceKind::Distance:
      // The distance itself is not repeated here, since the second column shows it for every kind
      // of place.
      return QStringLiteral("путь");
  }
  return {};
}

}  // namespace

CalibrationWindow::CalibrationWindow(CalibrationSource source, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(std::move(source)) {
  setWindowTitle(QStringLiteral("Привязка"));
  resize(kStartSize);

  // The widgets are made with this window as parent, which deletes them, so the public pointers
  // are valid only as long as the window.
  Table = new QTableWidget(0, kColumns, this);
  Table->setHorizontalHeaderLabels(
      {QStringLiteral("Место"), QStringLiteral("Пройдено, км"), QStringLiteral("Километр")});
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->verticalHeader()->setVisible(false);
  Table->horizontalHeader()->setStretchLastSection(true);

  KmA = new QLineEdit(this);
  KmB = new QLineEdit(this);
  SetA = new QPushButton(QStringLiteral("Км маркера A"), this);
  SetB = new QPushButton(QStringLiteral("Км маркера B"), this);
  RemoveButton = new QPushButton(QStringLiteral("Удалить"), this);
  ClearButton = new QPushButton(QStringLiteral("Очистить"), this);
  LoadButton = new QPushButton(QStringLiteral("Открыть..."), this);
  SaveButton = new QPushButton(QStringLiteral("Сохранить..."), this);
  for (QPushButton* button : {SetA, SetB, RemoveButton, ClearButton, LoadButton, SaveButton}) {
    button->setAutoDefault(false);
  }

  auto* markers = new QGridLayout;
  markers->addWidget(SetA, 0, 0);
  markers->addWidget(KmA, 0, 1);
  markers->addWidget(SetB, 1, 0);
  markers->addWidget(KmB, 1, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {RemoveButton, ClearButton, LoadButton, SaveButton}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(markers);
  layout->addWidget(Table, 1);
  layout->addLayout(buttons);

  // The button and Enter in the edit beside it lead to the same command, so both report a refused
  // kilometre alike.
  connect(SetA, &QPushButton::clicked, this, [this] { Perform([this] { SetMarkerKm(Marker::A); }); });
  connect(SetB, &QPushButton::clicked, this, [this] { Perform([this] { SetMarkerKm(Marker::B); }); });
  connect(KmA, &QLineEdit::returnPressed, this, [this] { Perform([this] { SetMarkerKm(Marker::A); }); });
  connect(KmB, &QLineEdit::returnPressed, this, [this] { Perform([this] { SetMarkerKm(Marker::B); }); });
  connect(RemoveButton, &QPushButton::clicked, this, [this] { Perform([this] { RemoveSelected(); }); });
  connect(ClearButton, &QPushButton::clicked, this, [this] { Perform([this] { Clear(); }); });
  connect(LoadButton, &QPushButton::clicked, this, [this] {
    Perform([this] {
      LoadDialog.Title = QStringLiteral("Открыть привязку");
      LoadDialog.Filter = QString::fromUtf8(kCsvFilter);
      if (LoadDialog.Execute(this)) LoadFile(LoadDialog.FileName);
    });
  });
  connect(SaveButton, &QPushButton::clicked, this, [this] {
    Perform([this] {
      QString name;
      if (SaveDialogRunner) {
        name = SaveDialogRunner(this);
      } else {
        QFileDialog dialog(this);
        SetUpWindowFileDialog(dialog, QStringLiteral("Сохранить привязку"), QString::fromUtf8(kCsvFilter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets .csv.
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
          name = dialog.selectedFiles().front();
        }
      }
      // The name stays empty when the dialog is cancelled, and then nothing is written.
      if (!name.isEmpty()) SaveFile(name);
    });
  });
}

CalibrationWindow::~CalibrationWindow() = default;

// Two levels of try: what the inner handlers throw is caught by the outer one, where
// ReportCurrentException sees the exception as reworded. A FileError passes through unchanged
// because LoadFile and SaveFile have already applied FeatureError to it; a second wrapping would
// lose its type.
template <class Command>
void CalibrationWindow::Perform(Command&& command) {
  try {
    // The program's own messages in the window's words.
    try {
      command();
    } catch (const FileError&) {
      throw;
    } catch (const Error& error) {
      throw FeatureError(error);
    }
  } catch (...) {
    ReportCurrentException();
  }
}

void CalibrationWindow::SetMarkerKm(Marker marker) {
  const std::optional<Extended> place = source_.MarkerPlace(marker);
  const char* name = marker == Marker::A ? "A" : "B";
  if (!place) throw Error(ErrorKind::Limit, std::string("Маркер ") + name + " не поставлен");
  const QLineEdit* edit = marker == Marker::A ? KmA : KmB;
  const std::string text = edit->text().toStdString();
  const std::optional<Extended> metres = ReadKm(text, DecimalSeparator::PointOrComma);
  if (!metres) throw Error(ErrorKind::Convert, "'" + text + "' — не километр");
  // The work is done on a copy, so an error in the conversion or in Apply leaves table_ as it was.
  CalibrationTable table = table_;
  // A place of the chart is a recorded distance: the points given by sample
  // or time join it as distances.
  if (table.Kind != PlaceKind::Distance && !table.Entries.empty()) table = AsDistances(table, *source_.CurrentRun());
  // Set only after the test above, which needs the old kind to know whether the entries must be
  // converted. An empty table skips the conversion and takes its kind here.
  table.Kind = PlaceKind::Distance;
  CalibrationEntry entry;
  entry.Metres = *place;
  // ReadKm gives metres and the entry holds kilometres: 12500 becomes 12.5.
  entry.Km = *metres / 1000;
  // The point is added at the end and never replaces one at the same place. To correct a
  // kilometre, the old point has to be removed first.
  table.Entries.push_back(entry);
  Apply(std::move(table));
}

void CalibrationWindow::RemoveSelected() {
  const int row = Table->currentRow();
  // currentRow is -1 when no row is current. Otherwise the row serves as the index into Entries,
  // which holds because ShowPoints lists them in table order.
  if (row < 0 || static_cast<size_t>(row) >= table_.Entries.size()) return;
  CalibrationTable table = table_;
  table.Entries.erase(table.Entries.begin() + row);
  Apply(std::move(table));
}

// An empty table needs no run: Apply skips CalibrationOf and emits a null calibration.
void CalibrationWindow::Clear() { Apply(CalibrationTable{}); }

void CalibrationWindow::SetPoints(const std::vector<CalibrationPoint>& points) {
  CalibrationTable table;
  for (const CalibrationPoint& p : points) table.Entries.push_back({PlaceKind::Distance, 0, 0, p.Metres, p.Km, 0});
  // Unlike the button commands this does not report the error but passes it to the caller, in the
  // window's words.
  try {
    Apply(std::move(table));
  } catch (const Error& error) {
    throw FeatureError(error);
  }
}

void CalibrationWindow::LoadFile(const QString& fileName) {
  // Reading and applying share one try, so points that the run refuses are reported with the
  // file's name just as an unreadable file is.
  try {
    // The window never waits on a FIFO.
    Apply(ReadCalibrationFile(QFile::encodeName(fileName).toStdString(), FileKinds::RegularOnly));
  } catch (const Error& error) {
    throw FileError(FeatureError(error), fileName);
  }
}

void CalibrationWindow::SaveFile(const QString& fileName) {
  try {
    OutputFile out(QFile::encodeName(fileName).toStdString());
    out.Write(CalibrationText(table_));
    out.Commit();
  } catch (const Error& error) {
    throw FileError(FeatureError(error), fileName);
  }
}

void CalibrationWindow::RunReplaced() {
  // The table is emptied before ShowPoints, which then returns without resolving the old places
  // against the new run.
  table_ = CalibrationTable{};
  trueKm_ = nullptr;
  ShowPoints();
}

void CalibrationWindow::Apply(CalibrationTable table) {
  std::shared_ptr<const Calibration> trueKm;
  // This comes before either member is touched: if CalibrationOf throws, the points, the
  // calibration and the list all stay as they were. Without entries trueKm stays null, which
  // stands for no calibration.
  if (!table.Entries.empty()) trueKm = CalibrationOf(table, *source_.CurrentRun(), source_.CountsUp());
  table_ = std::move(table);
  trueKm_ = std::move(trueKm);
  // The list is refilled before the signal, so a slot called directly by it finds table_, trueKm_
  // and the rows in agreement.
  ShowPoints();
  emit CalibrationChanged(trueKm_);
}

void CalibrationWindow::ShowPoints() {
  Table->setRowCount(0);
  if (table_.Entries.empty()) return;
  // Row i takes its place text from Entries[i] and its figures from points[i], so ResolvePlaces
  // must keep the number and order of the entries.
  const std::vector<CalibrationPoint> points = ResolvePlaces(table_, *source_.CurrentRun());
  Table->setRowCount(static_cast<int>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    const int row = static_cast<int>(i);
    Table->setItem(row, 0, Cell(PlaceText(table_.Entries[i])));
    // Metres are shown as kilometres: 12345 is passed as 12.345, which three decimals show to the
    // metre.
    Table->setItem(row, 1, Cell(Text(FixedText(static_cast<double>(points[i].Metres) / 1000, 3))));
    Table->setItem(row, 2, Cell(Text(FixedText(static_cast<double>(points[i].Km), 3))));
  }
}

}  // namespace lenta
