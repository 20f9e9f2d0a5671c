#pragma once
// What the review session needs of the window it works in: the place of
// its button and shortcuts, the chart it marks and redraws, the view shown
// and the limits chosen in the events window.
#include <QString>
#include <optional>

#include "analysis/Review.h"
#include "app/ViewSnapshot.h"
#include "chart/View.h"

class QWidget;

namespace lenta {

class ChartView;

class ReviewHost {
 public:
  virtual ~ReviewHost() = default;
  // The window: the parent of the button, the dialogs and the shortcuts;
  // its close asks about an unsaved review.
  virtual QWidget& HostWindow() = 0;
  virtual ChartView& Chart() = 0;
  // The control Tab comes to the button from.
  virtual QWidget* ReviewTabBefore() = 0;
  virtual ViewSnapshot Snapshot() const = 0;
  virtual const View& ShownView() const = 0;
  virtual void ReDrawAtScroll() = 0;
  // Each of the window's parts writes its own part of the review to save:
  // the view's settings, markers and calibration, the events window's limits.
  virtual void SaveParts(Review& review) const = 0;
  // The limits file chosen in the events window, empty for none; nothing
  // while the events window has not been opened.
  virtual std::optional<QString> ChosenLimitsFile() const = 0;
};

}  // namespace lenta
