#pragma once
// "Печать...": the run on paper at a true scale, as lenta-cli print lays it
// out, in a print preview whose tool bar holds what to print (the whole
// run, the stretch between the markers or the stretch the window shows) and
// the millimetres per kilometre.
#include <QString>
#include <cstdint>
#include <functional>

#include "app/ViewSnapshot.h"
#include "chart/View.h"
#include "print/PrintLayout.h"

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace lenta {

enum class PrintStretch { WholeRun, Markers, Visible };

class PrintPreview {
 public:
  // The print's settings, kept from one preview to the next.
  int32_t HundredthsPerKm = kDefaultHundredthsPerKm;
  PrintStretch Stretch = PrintStretch::WholeRun;
  // Replaces the dialog's exec, so that tests look at it without a window.
  std::function<void(QPrintPreviewDialog& dialog)> Runner;

  // The preview of the view's pages over `parent`, on A4 in landscape.
  void Exec(const ViewSnapshot& view, QWidget* parent);
  // Paints the pages on the printer, at its paper; returns their number.
  // Errors are in the window's words.
  int64_t PaintPages(const ViewSnapshot& view, QPrinter& printer) const;
  // The pages on `sheet` of the stretch chosen, in `printView`, which gets
  // the print's own scale and kilometre table: from the start and direction
  // the controls show, as Refresh would read them.
  PrintLayout Layout(const ViewSnapshot& view, const PrintSheet& sheet, View& printView) const;
  // The places along the run that a stretch spans, for LayoutPrint; the
  // markers' stretch, when a marker is missing, is the whole run.
  static PrintRange RangeOf(const ViewSnapshot& view, PrintStretch stretch);
  // The choices of the tool bar, in the order of PrintStretch.
  static QString StretchName(PrintStretch stretch);

 private:
  int64_t PaintPrint(const ViewSnapshot& view, QPrinter& printer) const;
};

}  // namespace lenta
