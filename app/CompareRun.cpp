#include "app/CompareRun.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "analysis/Measure.h"
#include "app/ErrorReporter.h"
#include "app/LoadProgressBar.h"
#include "app/TForm1.h"
#include "chart/ComparisonTrace.h"
#include "data/Error.h"
#include "data/FixedText.h"
#include "data/Loader.h"
#include "data/Processors.h"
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

struct CountingChoice {
  std::string StartText;
  bool CountUp = true;
};

// The start kilometre and direction of the comparison run, asked after its
// file is chosen; none when cancelled.
std::optional<CountingChoice> AskCounting(QWidget* parent, const QString& fileName, const QString& start, bool countUp) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Сравнить"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  form->addRow(QStringLiteral("Файл:"), new QLabel(QFileInfo(fileName).fileName(), &dialog));
  auto* startEdit = new QLineEdit(start, &dialog);
  form->addRow(QStringLiteral("Начало отсчета (км):"), startEdit);
  auto* up = new QRadioButton(QStringLiteral("Возрастает"), &dialog);
  auto* down = new QRadioButton(QStringLiteral("Убывает"), &dialog);
  (countUp ? up : down)->setChecked(true);
  auto* direction = new QVBoxLayout;
  direction->addWidget(up);
  direction->addWidget(down);
  form->addRow(QStringLiteral("Счет километража:"), direction);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return CountingChoice{startEdit->text().toStdString(), up->isChecked()};
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CompareRun::CompareRun(TForm1& form) : QObject(&form), form_(form) {
  Button = new QPushButton(QStringLiteral("Сравнить..."), &form);
  Button->setGeometry(kButtonLeft, kButtonTop, kButtonWidth, kButtonHeight);
  Button->setAutoDefault(false);
  Button->setCheckable(true);
  Button->setEnabled(false);
  // A command on the run, after the others in the Tab order. It shares its
  // place with the bar of a running load, which shows in front of it while
  // the window's controls wait.
  QWidget::setTabOrder(form.CalibrationButton, Button);
  Button->stackUnder(form.LoadBar);
  Title = new QLabel(form.Image1);
  Title->setStyleSheet(QString::fromUtf8(kTitleStyle));
  Title->setAttribute(Qt::WA_TransparentForMouseEvents);
  Title->hide();
  connect(Button, &QPushButton::clicked, this, [this] { Handle([this] { ButtonClick(); }); });
  connect(&form, &TForm1::ChartDrawn, this, [this](int32_t Offset) { Handle([this, Offset] { ChartDrawn(Offset); }); });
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
  // The main run's dialog, so that it opens where the main run was found.
  TOpenDialog dialog = form_.OpenDialog1;
  if (!dialog.Execute(&form_)) return;
  const std::optional<CountingChoice> counting =
      AskCounting(&form_, dialog.FileName, form_.Edit2->text(), form_.RadioButton1->isChecked());
  if (!counting) return;
  Open(dialog.FileName, counting->StartText, counting->CountUp);
}

void CompareRun::Open(const QString& fileName, const std::string& startText, bool countUp) {
  const KmCounting km = KmCountingOf(startText, countUp);
  Run loaded;
  try {
    loaded = LoadRecordingFile(QFile::encodeName(fileName).toStdString(), UsableProcessors());
  } catch (const Error& error) {
    throw FileError(error, fileName);
  }
  std::shared_ptr<const Run> run = InstallRun(std::move(loaded));
  RequireCommonKm(PassageTable(*form_.CurrentRun, form_.LabelsKm()), PassageTable(*run, km));
  other_ = std::move(run);
  fileName_ = fileName;
  otherKm_ = km;
  mainKm_.reset();
  otherTable_.emplace(*other_, otherKm_);
  caption_ = QStringLiteral("Сравнение: %1 (км %2, %3)")
                 .arg(QFileInfo(fileName).fileName(), Text(startText),
                      countUp ? QStringLiteral("возрастает") : QStringLiteral("убывает"));
  Button->setChecked(true);
  form_.ReDrawAtScroll();
}

void CompareRun::Remove() {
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
  form_.ReDrawAtScroll();
}

void CompareRun::Prepare() {
  const KmCounting& mainKm = form_.LabelsKm();
  if (mainRun_ == form_.CurrentRun && mainKm_ && CountsAlike(*mainKm_, mainKm)) return;
  aligned_ = AlignToMain(*other_, otherKm_, mainKm);
  mainTable_.emplace(*form_.CurrentRun, mainKm);
  // Δt counts from where both runs begin to cover the line, as lenta-cli compare counts it.
  k0_ = CompareStartKm(*mainTable_, *otherTable_);
  mainRun_ = form_.CurrentRun;
  mainKm_ = mainKm;
}

void CompareRun::ChartDrawn(int32_t Offset) {
  // A command on the run, enabled as События... is: once a run is loaded
  // and while no load runs.
  Button->setEnabled(form_.Button5->isEnabled());
  if (!Active()) return;
  Prepare();
  readoutLine_.clear();
  measureLine_.clear();
  const std::optional<Extended> a = form_.MarkerA();
  const std::optional<Extended> b = form_.MarkerB();
  if (a && b) {
    // The comparison run's own distances at the markers' kilometres.
    const KmCounting& mainKm = form_.LabelsKm();
    const Extended otherA = otherKm_.MetresOf(KmOfMetres(mainKm, *a));
    const Extended otherB = otherKm_.MetresOf(KmOfMetres(mainKm, *b));
    const MeasurementText text = MeasurementTexts(MeasureBetween(*other_, form_.CurrentView.Scale, otherA, otherB));
    measureLine_ = QStringLiteral("A–B: %1, средняя %2 км/ч").arg(Text(text.Time), Text(text.Average));
  }
  ShowTitle();
  DrawComparisonTrace(*aligned_, form_.Image1->Canvas(), form_.CurrentView.Scale, Offset);
  form_.Image1->PictureChanged();
}

void CompareRun::CrosshairAt(std::optional<int32_t> X) {
  if (!Active() || !mainTable_) return;
  readoutLine_.clear();
  if (X) {
    const Extended metres = static_cast<Extended>(*X - int64_t{form_.CurrentView.ScrollOffset}) * form_.CurrentView.Scale;
    const auto km = static_cast<double>(KmOfMetres(form_.LabelsKm(), metres));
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
  Title->move(form_.Image1->width() - Title->width() - kTitleMargin, kTitleTop);
  Title->show();
}

}  // namespace lenta
