#pragma once
// Ctrl+S: the view as the last complete redraw left it, without the
// crosshair, saved as PNG, PDF or SVG by the file's extension, with markers
// A and B over it when asked.
#include <QString>
#include <functional>

#include "app/ViewSnapshot.h"

class QFileDialog;
class QWidget;

namespace lenta {

class ViewSaver {
 public:
  // Whether the saved picture shows the markers as the window draws them:
  // the dialog's check box, kept from one save to the next.
  bool WithMarkers = false;
  // Replaces the dialog's exec, so that tests use the dialog without a
  // window: returns the file chosen, empty to cancel.
  std::function<QString(QFileDialog& dialog)> DialogRunner;

  // The save dialog over `parent`, suggesting SuggestedPath, then Save.
  void SaveClick(const ViewSnapshot& view, QWidget* parent);
  // Writes the view to fileName, by the rules of OutputFile. A name whose
  // extension is none of .png, .pdf and .svg is refused and nothing is
  // written; only what is written straight (a FIFO, a device) takes PNG
  // whatever its name. Errors are in the window's words.
  void Save(const ViewSnapshot& view, const QString& fileName) const;
  // The file the dialog suggests, in the recording's folder: its base name
  // with the kilometres of the view's first and last columns, as the grid
  // reads them ("run_12.345-37.000.png").
  static QString SuggestedPath(const ViewSnapshot& view);
};

}  // namespace lenta
