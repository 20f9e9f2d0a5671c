#include "app/EventsWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <cstdio>
#include <utility>

#include "app/ErrorReporter.h"
#include "app/WindowMessages.h"
#include "data/Error.h"
#include "data/TimeText.h"

namespace lenta {
namespace {

constexpr QSize kStartSize{900, 420};
const char* const kLimitsFilter = "CSV Файлы|*.CSV|Все файлы (*.*)|*.*";

enum Column { kKind, kStart, kEnd, kDuration, kStartKm, kEndKm, kMaxSpeed, kLimit, kDetail, kColumns };

QString ColourText(IndicationColour colour) {
  switch (colour) {
    case IndicationColour::White:
      return QStringLiteral("белый");
    case IndicationColour::Red:
      return QStringLiteral("красный");
    case IndicationColour::Yellow:
      return QStringLiteral("жёлтый");
    case IndicationColour::Green:
      return QStringLiteral("зелёный");
    default:
      return {};
  }
}

QString TimeOf(uint16_t minutes, uint16_t seconds) {
  char text[kTimeTextSize];
  return QString::fromLatin1(text, static_cast<qsizetype>(PutTime(text, minutes, seconds) - text));
}

QString KmText(double km) {
  QString text = QString::number(km, 'f', 3);
  // A kilometre a little below zero is still kilometre zero to the metre.
  if (text == QStringLiteral("-0.000")) text.remove(0, 1);
  return text;
}

QString DetailText(const Event& e) {
  if (e.Kind == EventKind::Indication) return ColourText(e.FromColour) + QStringLiteral(" > ") + ColourText(e.ToColour);
  return QString::fromStdString(EventDetail(e));
}

QTableWidgetItem* Cell(const QString& text, bool number) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace

EventsWindow::EventsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("События"));
  resize(kStartSize);

  Table = new QTableWidget(0, kColumns, this);
  Table->setHorizontalHeaderLabels({QStringLiteral("Событие"), QStringLiteral("Начало"), QStringLiteral("Конец"),
                                    QStringLiteral("Длительность, с"), QStringLiteral("Начало, км"),
                                    QStringLiteral("Конец, км"), QStringLiteral("Макс. скорость, км/ч"),
                                    QStringLiteral("Ограничение, км/ч"), QStringLiteral("Подробности")});
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->verticalHeader()->setVisible(false);
  Table->horizontalHeader()->setStretchLastSection(true);

  LimitsButton = new QPushButton(QStringLiteral("Ограничения..."), this);
  LimitsButton->setAutoDefault(false);
  LimitsLabel = new QLabel(QStringLiteral("Ограничения скорости не заданы"), this);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(LimitsButton);
  bottom->addWidget(LimitsLabel, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Table, 1);
  layout->addLayout(bottom);

  connect(LimitsButton, &QPushButton::clicked, this, [this] {
    try {
      ChooseLimits();
    } catch (...) {
      ReportCurrentException();
    }
  });
  connect(Table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    if (row < 0 || static_cast<size_t>(row) >= events_.size()) return;
    const Event& e = events_[static_cast<size_t>(row)];
    emit EventChosen(e.StartMetres, e.EndMetres);
  });
}

EventsWindow::~EventsWindow() = default;

QString EventsWindow::KindText(EventKind kind) {
  switch (kind) {
    case EventKind::Stop:
      return QStringLiteral("Стоянка");
    case EventKind::Red:
      return QStringLiteral("Движение на красный");
    case EventKind::Indication:
      return QStringLiteral("Смена показания");
    case EventKind::AuxFall:
      return QStringLiteral("Падение доп. значения");
    case EventKind::Overspeed:
      return QStringLiteral("Превышение скорости");
    case EventKind::Gap:
      return QStringLiteral("Разрыв записи");
  }
  return {};
}

void EventsWindow::ShowRun(std::shared_ptr<const Run> run, const KmCounting& km) {
  run_ = std::move(run);
  km_ = km;
  Refresh();
}

void EventsWindow::ChooseLimits() {
  LimitsDialog.Filter = QString::fromUtf8(kLimitsFilter);
  if (!LimitsDialog.Execute(this)) return;
  LoadLimits(LimitsDialog.FileName);
}

void EventsWindow::LoadLimits(const QString& fileName) {
  try {
    limits_ = ReadLimitsFile(QFile::encodeName(fileName).toStdString());
  } catch (const Error& error) {
    throw FileError(FeatureError(error), fileName);
  }
  LimitsLabel->setText(QStringLiteral("Ограничения: ") + QFileInfo(fileName).fileName());
  Refresh();
}

void EventsWindow::Refresh() {
  events_.clear();
  if (run_ != nullptr) {
    EventSettings settings;
    settings.Km = km_;
    settings.Limits = limits_ ? &*limits_ : nullptr;
    events_ = FindEvents(run_->Samples, settings);
  }
  Table->setRowCount(0);
  Table->setRowCount(static_cast<int>(events_.size()));
  for (size_t i = 0; i < events_.size(); ++i) {
    const Event& e = events_[i];
    const int row = static_cast<int>(i);
    Table->setItem(row, kKind, Cell(KindText(e.Kind), false));
    Table->setItem(row, kStart, Cell(TimeOf(e.StartMinutes, e.StartSeconds), false));
    Table->setItem(row, kEnd, Cell(TimeOf(e.EndMinutes, e.EndSeconds), false));
    Table->setItem(row, kDuration, Cell(QString::number(e.DurationSeconds), true));
    Table->setItem(row, kStartKm, Cell(KmText(e.StartKm), true));
    Table->setItem(row, kEndKm, Cell(KmText(e.EndKm), true));
    Table->setItem(row, kMaxSpeed, Cell(QString::number(static_cast<double>(e.MaxSpeed), 'f', 1), true));
    Table->setItem(row, kLimit, Cell(e.Limit ? QString::number(*e.Limit) : QString(), true));
    Table->setItem(row, kDetail, Cell(DetailText(e), false));
  }
  Table->resizeColumnsToContents();
}

}  // namespace lenta
