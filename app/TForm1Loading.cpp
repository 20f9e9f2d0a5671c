// The window while Open's load runs on its own thread: the controls
// paused, a busy cursor and the bytes read in the band.
#include "app/CompareRun.h"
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
