// The window while Open's load runs on its own thread: the controls and
// shortcuts paused, a busy cursor and the bytes read in the band.
#include <QLabel>
#include <QShortcut>

#include "app/LoadProgressBar.h"
#include "app/RunLoading.h"
#include "app/TForm1.h"

namespace lenta {

namespace {
// In the band below "Сдвиг сетки", right of the measurement's columns and
// left of the readout.
constexpr QRect kLoadBar{615, 694, 69, 21};
}  // namespace

void TForm1::CreateLoading() {
  Loading = new RunLoading(this);
  LoadBar = new LoadProgressBar(this);
  LoadBar->setGeometry(kLoadBar);
  LoadBar->hide();
  connect(Loading, &RunLoading::Progressed, LoadBar, &LoadProgressBar::ShowBytes);
  connect(Loading, &RunLoading::Finished, this, &TForm1::ShowLoadedRun);
}

void TForm1::PauseForLoad(bool paused) {
  if (paused) {
    focusBeforeLoad_ = focusWidget();
    // The controls that take input, and only those enabled now, so that
    // what was disabled for reasons of its own stays so afterwards. The
    // labels keep their look.
    for (QObject* child : children()) {
      if (auto* widget = qobject_cast<QWidget*>(child)) {
        if (widget->isWindow() || widget == LoadBar || qobject_cast<QLabel*>(widget) || !widget->isEnabled()) continue;
        widget->setEnabled(false);
        pausedWidgets_.emplace_back(widget);
      } else if (auto* shortcut = qobject_cast<QShortcut*>(child); shortcut != nullptr && shortcut->isEnabled()) {
        shortcut->setEnabled(false);
        pausedShortcuts_.emplace_back(shortcut);
      }
    }
    LoadBar->show();
    setCursor(Qt::BusyCursor);
    return;
  }
  for (const QPointer<QWidget>& widget : pausedWidgets_) {
    if (widget) widget->setEnabled(true);
  }
  for (const QPointer<QShortcut>& shortcut : pausedShortcuts_) {
    if (shortcut) shortcut->setEnabled(true);
  }
  pausedWidgets_.clear();
  pausedShortcuts_.clear();
  if (focusBeforeLoad_) focusBeforeLoad_->setFocus();
  focusBeforeLoad_ = nullptr;
  LoadBar->hide();
  unsetCursor();
}

}  // namespace lenta
