// The window while Open's load runs on its own thread: the controls
// paused, a busy cursor and the bytes read in the band; and the band's
// busy bar for the work done on a thread while the controls stay in use.
#include "app/CompareRun.h"
#include "app/LoadProgressBar.h"
#include "app/RunLoading.h"
#include "app/TForm1.h"
#include "chart/View.h"

namespace lenta {

namespace {
// In the band below "Сдвиг сетки", right of the measurement's columns and
// left of the readout.
constexpr QRect kLoadBar{615, 694, 69, 21};
// A strip in the gap between the scroll bar and the band's first row of
// controls, as wide as the chart: the band has no free place for a bar
// with its text, which the strip gives as its tooltip.
constexpr QRect kWorkBar{8, 626, kChartWidth, 5};
}  // namespace

void TForm1::CreateLoading() {
  Loading = new RunLoading(this);
  LoadBar = new LoadProgressBar(this);
  LoadBar->setGeometry(kLoadBar);
  LoadBar->hide();
  WorkBar = new LoadProgressBar(this);
  WorkBar->setGeometry(kWorkBar);
  WorkBar->setTextVisible(false);
  WorkBar->hide();
  connect(Loading, &RunLoading::Progressed, LoadBar, &LoadProgressBar::ShowBytes);
  connect(Loading, &RunLoading::Finished, this, &TForm1::ShowLoadedRun);
}

void TForm1::ShowWork(const QString& what, bool running) {
  works_.removeAll(what);
  if (running) works_.append(what);
  if (works_.isEmpty()) {
    WorkBar->hide();
    return;
  }
  WorkBar->ShowBusy(works_.back());
  WorkBar->setToolTip(works_.back());
  WorkBar->show();
}

bool TForm1::LoadRunning() const { return Loading->Running() || (Compare != nullptr && Compare->Loading()); }

void TForm1::PauseForLoad(bool paused) {
  if (paused) {
    loadPause_.emplace(*this, LoadBar);
    LoadBar->show();
    setCursor(Qt::BusyCursor);
  } else {
    loadPause_.reset();
    LoadBar->hide();
    unsetCursor();
  }
}

}  // namespace lenta
