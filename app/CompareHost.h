#pragma once
// What the comparison needs of the window it works in: the place of its
// button and title, the chart it draws over, the band's busy bar, the main
// run's dialog and kilometres, and the window's waiting for a load.
#include <QString>

#include "analysis/Events.h"
#include "chart/View.h"

class QWidget;

namespace lenta {

class ChartView;
class LoadProgressBar;
class TOpenDialog;

class CompareHost {
 public:
  virtual ~CompareHost() = default;
  // The window: the parent of the button and the dialogs.
  virtual QWidget& HostWindow() = 0;
  virtual ChartView& Chart() = 0;
  // The control Tab comes to the button from.
  virtual QWidget* CompareTabBefore() = 0;
  // The bar of a running load, shown in front of the button.
  virtual LoadProgressBar& Bar() = 0;
  // The main run's file dialog, as the user left it.
  virtual const TOpenDialog& RecordingDialog() const = 0;
  virtual bool MainLoadRunning() const = 0;
  // Whether the commands on the run are enabled: a run is loaded and no load runs.
  virtual bool RunCommandsEnabled() const = 0;
  virtual const KmCounting& LabelsKm() const = 0;
  virtual const View& ShownView() const = 0;
  virtual void PauseForLoad(bool paused) = 0;
  virtual void ShowWork(const QString& what, bool running) = 0;
  virtual void ReDrawAtScroll() = 0;
};

}  // namespace lenta
