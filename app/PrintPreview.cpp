/*
 * Opens the toolkit's print preview on an A4 landscape printer and paints its pages from the view
 * snapshot. A paint request goes from PaintPages through PaintPrint to Layout, which sets the
 * scale and the kilometre table and divides the run into pages, and the pages are then drawn one
 * by one through a PainterSink. The two controls in the tool bar write Stretch and HundredthsPerKm
 * and ask the preview to update, so the next request reads the new settings. Those two members
 * outlive the dialog, while the layout is made anew for each request.
 */
#include "app/PrintPreview.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardItemModel>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "analysis/Place.h"
#include "app/ErrorReporter.h"
#include "app/MmPerKmBox.h"
#include "app/PainterSink.h"
#include "app/WindowMessages.h"
#include "data/Error.h"
#include "scale/KmInit.h"

namespace lenta {

namespace {

// The points of a page in a printer's or preview's device units.
constexpr double kPointsPerInch = 72;

// In the order of the enum: the combo box's index selects from this table, and the enum's value is
// used as an index into the combo box.
constexpr PrintStretch kStretches[] = {PrintStretch::WholeRun, PrintStretch::Markers, PrintStretch::Visible};

// Runs what the preview asks for as the window runs a handler: an error
// that ends it is reported, and never leaves through the toolkit.
template <class Handler>
void Reported(Handler&& handler) {
  try {
    handler();
  } catch (...) {
    ReportCurrentException();
  }
}

bool BothMarkers(const ViewSnapshot& view) { return view.MarkerA && view.MarkerB; }

}  // namespace

QString PrintPreview::StretchName(PrintStretch stretch) {
  switch (stretch) {
    case PrintStretch::WholeRun:
      return QStringLiteral("Вся запись");
    case PrintStretch::Markers:
      return QStringLiteral("Участок A–B");
    case PrintStretch::Visible:
      return QStringLiteral("Видимый участок");
  }
  return {};
}

PrintRange PrintPreview::RangeOf(const ViewSnapshot& view, PrintStretch stretch) {
  PrintRange range;
  if (stretch == PrintStretch::Markers && BothMarkers(view)) {
    // A goes first even when it lies after B, so FromMetres can be the larger of the two.
    range.FromMetres = *view.MarkerA;
    range.ToMetres = *view.MarkerB;
  } else if (stretch == PrintStretch::Visible) {
    // The places of the middles of the chart's first and last columns.
    const int32_t offset = view.Drawn ? view.Drawn->Offset : view.CurrentView.ScrollOffset;
    // The offset of the chart as drawn comes before the scroll offset when there is one. A width
    // of 800 spans columns 0 to 799; a width of 0 gives column 0 for both ends.
    range.FromMetres = DistanceAtColumn(0, offset, view.CurrentView.Scale);
    range.ToMetres = DistanceAtColumn(std::max(view.Width - 1, 0), offset, view.CurrentView.Scale);
  }
  return range;
}

PrintLayout PrintPreview::Layout(const ViewSnapshot& view, const PrintSheet& sheet, View& printView) const {
  // The order matters: KmInit builds the table for the scale set here, and LayoutPrint reads the
  // finished view. The caller needs the same printView again to draw the pages.
  printView.Scale = PrintScale(HundredthsPerKm, sheet);
  lenta::KmInit(printView, printView.Scale, view.StartKmText, view.CountUp);
  return LayoutPrint(*view.CurrentRun, printView, sheet, HundredthsPerKm, RangeOf(view, Stretch), view.CountUp);
}

int64_t PrintPreview::PaintPages(const ViewSnapshot& view, QPrinter& printer) const {
  try {
    return PaintPrint(view, printer);
  } catch (const Error& error) {
    // Only an Error is reworded here; other exceptions pass through unchanged.
    throw FeatureError(error);
  }
}

int64_t PrintPreview::PaintPrint(const ViewSnapshot& view, QPrinter& printer) const {
  // The whole sheet with its margins, to match the full-page mode that Exec sets; A4 in landscape
  // is 297 by 210 mm.
  const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter);
  const PrintSheet sheet{paper.width(), paper.height()};
  // The pages are laid out on the shared run in a view of their own.
  View printView;
  const PrintLayout layout = Layout(view, sheet, printView);
  // Checked before the painter opens the printer, so a refused print has begun no page.
  if (layout.PageCount > kMaxPrintPages) {
    throw Error(ErrorKind::Limit, "Для печати нужно страниц: " + std::to_string(layout.PageCount) +
                                      ", а можно не больше " + std::to_string(kMaxPrintPages) +
                                      "; выберите меньше миллиметров на километр");
  }
  const std::string fileName = QFileInfo(view.RecordingPath).fileName().toStdString();
  QPainter painter(&printer);
  // Device pixels to a point: 600 dpi gives 600 / 72 = 8.33. The divisor is a double, so the
  // fraction is kept.
  PainterSink sink(painter, printer.resolution() / kPointsPerInch);
  for (int64_t k = 0; k < layout.PageCount; ++k) {
    // The painter has already opened the first page, and a new page before it would leave a blank
    // sheet.
    if (k > 0) printer.newPage();
    DrawPrintPage(sink, *view.CurrentRun, printView, layout, k, view.RealTape, fileName);
  }
  return layout.PageCount;
}

void PrintPreview::Exec(const ViewSnapshot& view, QWidget* parent) {
  // The markers' stretch needs both markers.
  if (Stretch == PrintStretch::Markers && !BothMarkers(view)) Stretch = PrintStretch::WholeRun;
  QPrinter printer(QPrinter::HighResolution);
  printer.setFullPage(true);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setDocName(QFileInfo(view.RecordingPath).fileName());
  QPrintPreviewDialog dialog(&printer, parent);
  // The view is captured by reference, so it has to live as long as the dialog, which ends with
  // this call.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [this, &view](QPrinter* target) { Reported([&] { PaintPages(view, *target); }); });
  // What to print and its scale stand first in the tool bar, where they
  // stay when a narrow window moves the bar's last buttons into its menu.
  if (auto* tools = dialog.findChild<QToolBar*>()) {
    auto* preview = dialog.findChild<QPrintPreviewWidget*>();
    // Null when the tool bar has no actions; the inserts below then append.
    QAction* const first = tools->actions().value(0);

    auto* stretch = new QComboBox(tools);
    stretch->setObjectName(QStringLiteral("printStretch"));
    stretch->setToolTip(QStringLiteral("Что печатать: всю запись, участок между маркерами A и B или участок, "
                                       "видимый в окне"));
    for (PrintStretch choice : kStretches) stretch->addItem(StretchName(choice));
    if (auto* items = qobject_cast<QStandardItemModel*>(stretch->model())) {
      // Without both markers the choice stays in the list but cannot be picked, which keeps the
      // indexes in step with the enum.
      items->item(static_cast<int>(PrintStretch::Markers))->setEnabled(BothMarkers(view));
    }
    // Set before the signal is connected, so that filling the box does not ask for a repaint.
    stretch->setCurrentIndex(static_cast<int>(Stretch));
    QObject::connect(stretch, &QComboBox::currentIndexChanged, &dialog, [this, preview](int index) {
      if (index < 0 || index >= static_cast<int>(std::size(kStretches))) return;
      Stretch = kStretches[index];
      if (preview) preview->updatePreview();
    });

    auto* field = new MmPerKmBox(tools);
    field->setToolTip(QStringLiteral("Масштаб печати: миллиметров бумаги на километр пути, от ") +
                      QString::fromStdString(MmPerKmText(kMinHundredthsPerKm)) + QStringLiteral(" до ") +
                      QString::fromStdString(MmPerKmText(kMaxHundredthsPerKm)));
    field->setValue(HundredthsPerKm / 100.0);
    QObject::connect(field, &QDoubleSpinBox::valueChanged, &dialog, [this, preview](double mm) {
      // Rounded, not cut off: 1.15 * 100 comes out just under 115 in a double and would become
      // 114.
      HundredthsPerKm = static_cast<int32_t>(std::lround(mm * 100));
      if (preview) preview->updatePreview();
    });
    QObject::connect(field, &MmPerKmBox::Refused, &dialog, [](const QString& text) {
      // Thrown and caught at once, so that a refused number is reported the same way as a failed
      // paint.
      Reported([&text] {
        throw Error(ErrorKind::Convert, "«" + text.toStdString() + "» — не масштаб печати; нужно от " +
                                            MmPerKmText(kMinHundredthsPerKm) + " до " +
                                            MmPerKmText(kMaxHundredthsPerKm) +
                                            " мм/км, не больше двух знаков после точки или запятой");
      });
    });

    // Each insert goes directly before the old first action, so the bar reads stretch, field,
    // separator and then the toolkit's buttons.
    tools->insertWidget(first, stretch);
    tools->insertWidget(first, field);
    tools->insertSeparator(first);
  }
  if (Runner) {
    // Runs in place of exec with the controls already connected; the dialog is gone once Exec
    // returns, so Runner must not keep it.
    Runner(dialog);
  } else {
    dialog.exec();
  }
}

}  // namespace lenta
