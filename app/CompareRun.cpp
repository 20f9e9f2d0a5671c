#include "app/CompareRun.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "analysis/CalibrationFile.h"
#include "analysis/Measure.h"
#include "app/BackgroundWork.h"
#include "app/ErrorReporter.h"
#include "app/LoadProgressBar.h"
#include "app/RunLoading.h"
#include "app/ChartView.h"
#include "app/CompareHost.h"
#include "app/RecordingDocument.h"
#include "app/TOpenDialog.h"
#include "app/WindowMessages.h"
#include "chart/ComparisonTrace.h"
#include "data/Error.h"
#include "data/FixedText.h"
#include "export/CompareTable.h"

namespace lenta {

namespace {

// Below "Печать...", right of the measurement's columns.
constexpr int kButtonLeft = 614;
constexpr int kButtonTop = 693;
constexpr int kButtonWidth = 66;
constexpr int kButtonHeight = 25;
// The title stands in the chart's top right corner, clear of the step trace.
constexpr int kTitleMargin = 4;
constexpr int kTitleTop = 24;
// The comparison's colour on the chart, for its title too.
const char* const kTitleStyle = "QLabel { color: #00008b; background: rgba(255, 255, 255, 200); padding: 2px; }";
constexpr int kCalibrationEditChars = 40;
// What the band's busy bar says while the comparison is made anew.
const char* const kRebuildWorkText = "Сравнение…";
// Said before comparing when only the main run is calibrated.
const char* const kUncalibratedWarning =
    "Основная поездка привязана к истинным километрам, а сравниваемая — нет: её километры будут "
    "записанными, и одни и те же места двух поездок могут разойтись. Сравнить без привязки?";

// The start kilometre, direction and calibration of the comparison run,
// asked after its file is chosen; none when cancelled.
std::optional<CompareChoice> AskCounting(QWidget* parent, const TOpenDialog& recordings,
                                         const CompareChoice& proposed) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Сравнить"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  form->addRow(QStringLiteral("Файл:"), new QLabel(QFileInfo(proposed.FileName).fileName(), &dialog));
  auto* startEdit = new QLineEdit(QString::fromStdString(proposed.StartText), &dialog);
  form->addRow(QStringLiteral("Начало отсчета (км):"), startEdit);
  auto* up = new QRadioButton(QStringLiteral("Возрастает"), &dialog);
  auto* down = new QRadioButton(QStringLiteral("Убывает"), &dialog);
  (proposed.CountUp ? up : down)->setChecked(true);
  auto* direction = new QVBoxLayout;
  direction->addWidget(up);
  direction->addWidget(down);
  form->addRow(QStringLiteral("Счет километража:"), direction);
  // The other run's calibration file, chosen in a dialog that opens where
  // its recording lies; empty for none.
  auto* calibrationEdit = new QLineEdit(proposed.CalibrationFile, &dialog);
  calibrationEdit->setPlaceholderText(QStringLiteral("нет"));
  calibrationEdit->setMinimumWidth(calibrationEdit->fontMetrics().averageCharWidth() * kCalibrationEditChars);
  auto* browse = new QPushButton(QStringLiteral("Обзор..."), &dialog);
  browse->setAutoDefault(false);
  auto* calibration = new QHBoxLayout;
  calibration->addWidget(calibrationEdit, 1);
  calibration->addWidget(browse);
  form->addRow(QStringLiteral("Привязка (необязательно):"), calibration);
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    TOpenDialog files = recordings;
    files.Title = QStringLiteral("Открыть привязку сравниваемой поездки");
    files.Filter = QString::fromUtf8(kCsvFilter);
    files.FilterIndex = 1;
    files.FileName = calibrationEdit->text().isEmpty() ? proposed.FileName : calibrationEdit->text();
    if (files.Execute(&dialog)) calibrationEdit->setText(files.FileName);
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return CompareChoice{proposed.FileName, startEdit->text().toStdString(), up->isChecked(),
                       calibrationEdit->text().trimmed()};
}

// Asks whether to compare with the main run calibrated and the other not.
bool AskUncalibrated(QWidget* parent, const QString& warning) {
  QMessageBox box(QMessageBox::Warning, ApplicationTitle(), warning, QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("Сравнить"));
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
  box.setDefaultButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

// A calibration's error on the other run, saying which run it is.
Error OfOtherRun(const Error& error, const QString& recording) {
  Error shown = FeatureError(error);
  if (error.Id() == MessageId::CalibrationOutsideRun) {
    const std::string name = QFileInfo(recording).fileName().toStdString();
    shown = Error(shown.Kind(), shown.Message() + " (сравниваемая запись " + name + ")", shown.Code());
    shown.SetLine(error.Line());
  }
  return shown;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// What the load's thread prepares for a comparison, from what the window
// held as the load began; read on the event thread once it has ended.
struct CompareRun::Prepared {
  KmCounting OtherKm;
  std::shared_ptr<const Run> MainRun;
  KmCounting MainKm;
  std::optional<Run> Aligned;
  std::optional<PassageTable> MainTable;
  std::optional<PassageTable> OtherTable;
  std::optional<double> K0;
  // Why the loaded run is not compared: its calibration, or no kilometre in common.
  std::exception_ptr Refusal;
};

// The comparison made anew on the thread for the main run and kilometres,
// from the other run and its table as the window held them.
struct CompareRun::Rebuild {
  std::shared_ptr<const Run> MainRun;
  KmCounting MainKm;
  std::shared_ptr<const Run> Other;
  KmCounting OtherKm;
  std::shared_ptr<const PassageTable> OtherTable;
  std::optional<Run> Aligned;
  std::optional<PassageTable> MainTable;
  std::optional<double> K0;
  std::exception_ptr Failure;
};

CompareRun::CompareRun(CompareHost& host, RecordingDocument& document)
    : QObject(&host.HostWindow()),
      host_(host),
      document_(document),
      loading_(new RunLoading(this)),
      rebuild_(new BackgroundWork(this)) {
  Button = new QPushButton(QStringLiteral("Сравнить..."), &host.HostWindow());
  Button->setGeometry(kButtonLeft, kButtonTop, kButtonWidth, kButtonHeight);
  Button->setAutoDefault(false);
  Button->setCheckable(true);
  Button->setEnabled(false);
  // A command on the run, after the others in the Tab order. It shares its
  // place with the bar of a running load, which shows in front of it while
  // the window's controls wait.
  QWidget::setTabOrder(host.CompareTabBefore(), Button);
  Button->stackUnder(&host.Bar());
  Title = new QLabel(&host.Chart());
  Title->setStyleSheet(QString::fromUtf8(kTitleStyle));
  Title->setAttribute(Qt::WA_TransparentForMouseEvents);
  Title->hide();
  connect(Button, &QPushButton::clicked, this, [this] { Handle([this] { ButtonClick(); }); });
  connect(loading_, &RunLoading::Progressed, &host.Bar(), &LoadProgressBar::ShowBytes);
  connect(loading_, &RunLoading::Finished, this, &CompareRun::ShowLoaded);
  connect(rebuild_, &BackgroundWork::Done, this, [this] { Handle([this] { ShowRebuilt(); }); });
}

void CompareRun::AfterRedraw(int32_t Offset) {
  Handle([this, Offset] { ChartDrawn(Offset); });
}

CompareRun::~CompareRun() = default;

template <class Handler>
void CompareRun::Handle(Handler&& handler) {
  try {
    handler();
  } catch (...) {
    ReportCurrentException();
  }
  Button->setChecked(Active());
}

void CompareRun::ButtonClick() {
  if (Active()) {
    Remove();
    return;
  }
  // The main run's dialog, so that it opens where the main run was found,
  // with the type chosen there.
  TOpenDialog dialog = host_.RecordingDialog();
  dialog.Title = QStringLiteral("Открыть запись для сравнения");
  if (dialog.Filter != QString::fromUtf8(kRecordingFilter)) {
    dialog.Filter = QString::fromUtf8(kRecordingFilter);
    dialog.FilterIndex = kRecordingFilterIndex;
  }
  if (!dialog.Execute(&host_.HostWindow())) return;
  // The main run's start and direction as the chart counts them now.
  const Reading& reading = document_.Reading;
  const CompareChoice proposed{dialog.FileName, reading.StartKm, reading.CountUp, {}};
  const std::optional<CompareChoice> choice = AskChoice ? AskChoice(proposed) : AskCounting(&host_.HostWindow(), dialog, proposed);
  if (!choice) return;
  if (reading.TrueKm && choice->CalibrationFile.isEmpty()) {
    const QString warning = QString::fromUtf8(kUncalibratedWarning);
    if (!(ConfirmUncalibrated ? ConfirmUncalibrated(warning) : AskUncalibrated(&host_.HostWindow(), warning))) return;
  }
  Open(*choice);
}

bool CompareRun::Loading() const { return loading_->Running(); }

bool CompareRun::Open(const CompareChoice& choice) {
  if (Loading() || host_.MainLoadRunning()) return false;
  auto prepared = std::make_shared<Prepared>();
  prepared->OtherKm = KmCountingOf(choice.StartText, choice.CountUp);
  prepared->MainRun = document_.CurrentRun;
  prepared->MainKm = host_.LabelsKm();
  const std::string calibration = QFile::encodeName(choice.CalibrationFile).toStdString();
  auto afterLoad = [prepared, calibration, choice](const std::shared_ptr<const Run>& run) {
    try {
      if (!calibration.empty()) {
        try {
          prepared->OtherKm.TrueKm = CalibrationOf(ReadCalibrationFile(calibration), *run, prepared->OtherKm.CountUp);
        } catch (const Error& error) {
          throw FileError(OfOtherRun(error, choice.FileName), choice.CalibrationFile);
        }
      }
      prepared->MainTable.emplace(*prepared->MainRun, prepared->MainKm);
      prepared->OtherTable.emplace(*run, prepared->OtherKm);
      RequireCommonKm(*prepared->MainTable, *prepared->OtherTable);
      prepared->Aligned = AlignToMain(*run, prepared->OtherKm, prepared->MainKm);
      prepared->K0 = CompareStartKm(*prepared->MainTable, *prepared->OtherTable);
    } catch (...) {
      prepared->Refusal = std::current_exception();
    }
  };
  if (!loading_->Start(choice.FileName, std::move(afterLoad))) return false;
  loadingChoice_ = choice;
  prepared_ = std::move(prepared);
  host_.PauseForLoad(true);
  return true;
}

void CompareRun::ShowLoaded() {
  host_.PauseForLoad(false);
  Handle([this] {
    const std::shared_ptr<Prepared> prepared = std::exchange(prepared_, nullptr);
    std::shared_ptr<const Run> run;
    try {
      run = loading_->TakeRun();
    } catch (const Error& error) {
      throw FileError(error, loadingChoice_.FileName);
    }
    if (!run || !prepared) return;
    if (prepared->Refusal) std::rethrow_exception(prepared->Refusal);
    const CompareChoice& choice = loadingChoice_;
    StopRebuild();
    other_ = std::move(run);
    fileName_ = choice.FileName;
    otherKm_ = prepared->OtherKm;
    mainRun_ = prepared->MainRun;
    mainKm_ = prepared->MainKm;
    aligned_ = std::move(prepared->Aligned);
    mainTable_ = std::move(prepared->MainTable);
    otherTable_ = std::make_shared<const PassageTable>(std::move(*prepared->OtherTable));
    k0_ = prepared->K0;
    caption_ = QStringLiteral("Сравнение: %1 (км %2, %3")
                   .arg(QFileInfo(choice.FileName).fileName(), Text(choice.StartText),
                        choice.CountUp ? QStringLiteral("возрастает") : QStringLiteral("убывает"));
    if (!choice.CalibrationFile.isEmpty()) {
      caption_ += QStringLiteral(", привязка ") + QFileInfo(choice.CalibrationFile).fileName();
    }
    caption_ += QLatin1Char(')');
    Button->setChecked(true);
    host_.ReDrawAtScroll();
  });
  emit Loaded();
}

void CompareRun::Remove() {
  StopRebuild();
  other_.reset();
  aligned_.reset();
  mainTable_.reset();
  otherTable_.reset();
  mainRun_.reset();
  mainKm_.reset();
  fileName_.clear();
  caption_.clear();
  readoutLine_.clear();
  measureLine_.clear();
  Title->hide();
  Button->setChecked(false);
  host_.ReDrawAtScroll();
}

bool CompareRun::Rebuilding() const { return rebuilding_ != nullptr; }

void CompareRun::StopRebuild() {
  if (!rebuilding_) return;
  rebuild_->Cancel();
  rebuilding_.reset();
  host_.ShowWork(QString::fromUtf8(kRebuildWorkText), false);
}

bool CompareRun::Prepare() {
  const KmCounting& mainKm = host_.LabelsKm();
  const std::shared_ptr<const Run>& mainRun = document_.CurrentRun;
  if (mainRun_ == mainRun && mainKm_ && CountsAlike(*mainKm_, mainKm)) return true;
  if (rebuilding_ && rebuilding_->MainRun == mainRun && CountsAlike(rebuilding_->MainKm, mainKm)) return false;
  auto rebuild = std::make_shared<Rebuild>();
  rebuild->MainRun = mainRun;
  rebuild->MainKm = mainKm;
  rebuild->Other = other_;
  rebuild->OtherKm = otherKm_;
  rebuild->OtherTable = otherTable_;
  auto make = [rebuild] {
    try {
      rebuild->Aligned = AlignToMain(*rebuild->Other, rebuild->OtherKm, rebuild->MainKm);
      rebuild->MainTable.emplace(*rebuild->MainRun, rebuild->MainKm);
      // Δt counts from where both runs begin to cover the line, as lenta-cli compare counts it.
      rebuild->K0 = CompareStartKm(*rebuild->MainTable, *rebuild->OtherTable);
    } catch (...) {
      rebuild->Failure = std::current_exception();
    }
  };
  if (int64_t{mainRun->SampleCount} + other_->SampleCount < InlineSamples) {
    StopRebuild();
    make();
    TakeRebuilt(*rebuild);
    return true;
  }
  // What stands is of the former run or kilometres: nothing is read from
  // it until the new one is ready.
  aligned_.reset();
  mainTable_.reset();
  k0_.reset();
  mainRun_.reset();
  mainKm_.reset();
  readoutLine_.clear();
  rebuilding_ = rebuild;
  rebuild_->Start(std::move(make));
  host_.ShowWork(QString::fromUtf8(kRebuildWorkText), true);
  return false;
}

void CompareRun::TakeRebuilt(Rebuild& rebuild) {
  if (rebuild.Failure) std::rethrow_exception(rebuild.Failure);
  aligned_ = std::move(rebuild.Aligned);
  mainTable_ = std::move(rebuild.MainTable);
  k0_ = rebuild.K0;
  mainRun_ = rebuild.MainRun;
  mainKm_ = rebuild.MainKm;
}

void CompareRun::ShowRebuilt() {
  const std::shared_ptr<Rebuild> rebuild = std::exchange(rebuilding_, nullptr);
  host_.ShowWork(QString::fromUtf8(kRebuildWorkText), false);
  if (!rebuild || rebuild->Other != other_) return;
  if (rebuild->Failure) {
    // Asked again at every redraw, it would fail again: the comparison goes.
    Remove();
    std::rethrow_exception(rebuild->Failure);
  }
  TakeRebuilt(*rebuild);
  host_.ReDrawAtScroll();
  emit Rebuilt();
}

void CompareRun::ChartDrawn(int32_t Offset) {
  // A command on the run, enabled as События... is: once a run is loaded
  // and while no load runs.
  Button->setEnabled(host_.RunCommandsEnabled());
  if (!Active()) return;
  readoutLine_.clear();
  measureLine_.clear();
  const std::optional<Extended> a = host_.Chart().Markers().A();
  const std::optional<Extended> b = host_.Chart().Markers().B();
  if (a && b) {
    // The comparison run's own distances at the markers' kilometres.
    const KmCounting& mainKm = host_.LabelsKm();
    const Extended otherA = otherKm_.MetresOf(KmOfMetres(mainKm, *a));
    const Extended otherB = otherKm_.MetresOf(KmOfMetres(mainKm, *b));
    const MeasurementText text = MeasurementTexts(MeasureBetween(*other_, host_.ShownView().Scale, otherA, otherB));
    measureLine_ = QStringLiteral("A–B: %1, средняя %2 км/ч").arg(Text(text.Time), Text(text.Average));
  }
  ShowTitle();
  if (!Prepare()) return;
  DrawComparisonTrace(*aligned_, host_.Chart().Canvas(), host_.ShownView().Scale, Offset);
  host_.Chart().PictureChanged();
}

void CompareRun::CrosshairAt(std::optional<int32_t> X) {
  if (!Active() || !mainTable_) return;
  readoutLine_.clear();
  if (X) {
    const Extended metres = static_cast<Extended>(*X - int64_t{host_.ShownView().ScrollOffset}) * host_.ShownView().Scale;
    const auto km = static_cast<double>(KmOfMetres(host_.LabelsKm(), metres));
    if (const std::optional<Passage> passage = otherTable_->At(km)) {
      readoutLine_ = QStringLiteral("%1, %2 км/ч").arg(Text(PassageTimeText(*passage)), Text(FixedText(passage->Speed, 1)));
      if (const std::optional<CompareRow> row = k0_ ? RowAt(*mainTable_, *otherTable_, *k0_, km) : std::nullopt) {
        const std::string delta = UnsignedZeroFixedText(row->Delta, 1);
        readoutLine_ += QStringLiteral(", Δt %1 с").arg(Text(row->Delta > 0 && delta != "0.0" ? "+" + delta : delta));
      }
    }
  }
  ShowTitle();
}

void CompareRun::ShowTitle() {
  QString text = caption_;
  for (const QString* line : {&readoutLine_, &measureLine_}) {
    if (!line->isEmpty()) text += QStringLiteral("\n") + *line;
  }
  if (Title->text() != text) Title->setText(text);
  Title->adjustSize();
  Title->move(host_.Chart().width() - Title->width() - kTitleMargin, kTitleTop);
  Title->show();
}

}  // namespace lenta
