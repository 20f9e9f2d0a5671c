#include "app/ViewSaver.h"

#include <fmt/format.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QStringList>
#include <array>
#include <utility>

#include "analysis/Place.h"
#include "analysis/Readout.h"
#include "app/MarkerPair.h"
#include "app/TOpenDialog.h"
#include "app/WindowMessages.h"
#include "chart/ReDraw.h"
#include "data/Error.h"
#include "export/OutputFile.h"
#include "export/VectorFile.h"
#include "grid/KmGrid.h"

namespace lenta {

namespace {

// The dialog's choices, PNG first, and the suffix each adds to a name
// typed without one.
constexpr std::array<const char*, 3> kSuffixes = {"png", "pdf", "svg"};
// The name suggested before a recording is open.
const char* const kUnnamed = "lenta";

// The markers over the chart drawn at `offset` and `scale`, in the columns
// where the window draws them.
void PaintMarkersOver(Canvas& canvas, const ViewSnapshot& view, int32_t offset, int32_t scale) {
  MarkerPair markers;
  if (view.MarkerA) markers.Set(Marker::A, *view.MarkerA);
  if (view.MarkerB) markers.Set(Marker::B, *view.MarkerB);
  markers.Paint(canvas, offset, scale);
}

// The kilometres at the view's first and last columns that the grid reads,
// coming inwards where an edge lies beyond the grid's lines.
std::optional<std::pair<int64_t, int64_t>> ViewKilometres(const ViewSnapshot& view) {
  if (!view.Drawn || view.CurrentView.Scale == 0 || view.Width <= 0) return std::nullopt;
  const KmGrid grid(view.CurrentView, view.CurrentView.Scale,
                    KmGridView{view.Drawn->Offset, view.Drawn->CountUp, view.LabelsCountUp,
                               view.CurrentView.TrueKm.get()});
  std::optional<int64_t> first;
  std::optional<int64_t> last;
  for (int32_t x = 0; x < view.Width && !first; ++x) first = grid.MetresAt(x);
  for (int32_t x = view.Width - 1; x >= 0 && !last; --x) last = grid.MetresAt(x);
  if (!first || !last) return std::nullopt;
  return std::pair{*first, *last};
}

Error Refusal(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix();
  const std::string kinds = "вид сохраняется в файлы .png, .pdf или .svg";
  if (suffix.isEmpty()) return Error(ErrorKind::Limit, "У имени файла нет расширения; " + kinds);
  return Error(ErrorKind::Limit, "Неизвестное расширение «." + suffix.toStdString() + "»; " + kinds);
}

}  // namespace

QString ViewSaver::SuggestedPath(const ViewSnapshot& view) {
  const QFileInfo recording(view.RecordingPath);
  std::string name = view.RecordingPath.isEmpty() ? kUnnamed : recording.completeBaseName().toStdString();
  if (const auto km = ViewKilometres(view)) name = fmt::format("{}_{}-{}", name, KmText(km->first), KmText(km->second));
  const QString file = QString::fromStdString(name) + QStringLiteral(".png");
  return view.RecordingPath.isEmpty() ? file : QDir(recording.absolutePath()).filePath(file);
}

void ViewSaver::SaveClick(const ViewSnapshot& view, QWidget* parent) {
  QFileDialog dialog(parent);
  SetUpWindowFileDialog(dialog, QStringLiteral("Сохранить вид"), QString::fromUtf8(kViewFilter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  const QStringList filters = dialog.nameFilters();
  dialog.setDefaultSuffix(QString::fromLatin1(kSuffixes[0]));
  // A name typed without a suffix takes the chosen format's.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& filter) {
    const qsizetype index = filters.indexOf(filter);
    if (index >= 0 && static_cast<size_t>(index) < kSuffixes.size()) {
      dialog.setDefaultSuffix(QString::fromLatin1(kSuffixes[static_cast<size_t>(index)]));
    }
  });
  const QFileInfo suggested(SuggestedPath(view));
  if (!view.RecordingPath.isEmpty()) dialog.setDirectory(suggested.absolutePath());
  dialog.selectFile(suggested.fileName());

  auto* markers = new QCheckBox(QStringLiteral("С маркерами A и B"), &dialog);
  markers->setObjectName(QStringLiteral("withMarkers"));
  markers->setToolTip(QStringLiteral("Нарисовать маркеры A и B поверх диаграммы, как в окне"));
  markers->setChecked(WithMarkers);
  markers->setEnabled(view.MarkerA || view.MarkerB);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    grid->addWidget(markers, grid->rowCount(), 0, 1, grid->columnCount());
  }

  QString fileName;
  if (DialogRunner) {
    fileName = DialogRunner(dialog);
  } else if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    fileName = dialog.selectedFiles().front();
  }
  if (fileName.isEmpty()) return;
  WithMarkers = markers->isChecked();
  Save(view, fileName);
}

void ViewSaver::Save(const ViewSnapshot& view, const QString& fileName) const {
  try {
    const std::string path = QFile::encodeName(fileName).toStdString();
    // The output is opened first, so that a folder or a device is refused
    // as such; nothing is written before it commits.
    OutputFile out(path, QFile::encodeName(view.RecordingPath).toStdString());
    std::optional<PictureFormat> format = PictureFormatOfPath(path);
    if (!format && out.Straight()) format = PictureFormat::Png;
    if (!format) throw Refusal(fileName);
    // The chart as the last complete redraw left it, drawn again on a
    // canvas of its own, so that neither the crosshair nor the window's view
    // changes; before any redraw, the white bitmap the window shows.
    const bool withMarkers = WithMarkers;
    WriteChart(*format, view.Width, view.Height,
               [&view, withMarkers](Canvas& canvas) {
                 if (!view.Drawn) return;
                 const DrawnView& drawn = *view.Drawn;
                 lenta::ReDraw(*view.CurrentRun, view.CurrentView, canvas,
                               ViewSettings{drawn.Scale, drawn.RealTape, drawn.CountUp}, drawn.Offset);
                 if (withMarkers) PaintMarkersOver(canvas, view, drawn.Offset, drawn.Scale);
               },
               out);
  } catch (const Error& error) {
    throw FeatureError(error);
  }
}

}  // namespace lenta
