// The cost of one mouse movement over the chart: the complete redraw, the
// crosshair and the repaint of the image widget, on a run of 18,000 samples,
// drawn offscreen.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QWindow>
#include <QtGlobal>

#include "app/ErrorReporter.h"
#include "app/TApplication.h"
#include "app/TForm1.h"
#include "data/Loader.h"
#include "examples/RunGenerator.h"

namespace {

constexpr int32_t kSamples = 18'000;

// A generated run cut to exactly kSamples samples after the origin record.
const lenta::TLoadedRun& Run() {
  static const lenta::TLoadedRun run = [] {
    lenta::TLoadedRun loaded = lenta::LoadRecordingBytes(lenta::example::GenerateRunSeconds(kSamples + 200, 3));
    loaded.Samples.resize(kSamples + 1);
    return loaded;
  }();
  return run;
}

// A window holding the run, shown offscreen, with the scale typed in.
void SetUp(lenta::TForm1& form, int64_t scale) {
  lenta::TLoadedRun run = Run();
  lenta::InstallRun(form.State, std::move(run));
  form.Edit1->setText(QString::number(scale));
  form.show();
  // Until the window is exposed a repaint paints nothing.
  while (!form.windowHandle() || !form.windowHandle()->isExposed()) QCoreApplication::processEvents();
}

// Arg: the scale in metres per pixel. At 25 the image shows about 25 km of
// the run; at 500 it shows the whole run, every sample on screen.
void BM_MouseMove(benchmark::State& state) {
  lenta::TForm1 form;
  SetUp(form, state.range(0));
  int x = 0;
  for (auto _ : state) {
    x = (x + 7) % form.Image1->width();
    form.Image1MouseMove(x, 300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
  state.counters["samples"] = static_cast<double>(form.State.SampleCount - 1);
}
BENCHMARK(BM_MouseMove)->Arg(25)->Arg(500)->Unit(benchmark::kMicrosecond);

// The share of the repaint alone: the bitmap put on the widget's surface.
void BM_RepaintOnly(benchmark::State& state) {
  lenta::TForm1 form;
  SetUp(form, 25);
  form.Image1MouseMove(100, 300);
  for (auto _ : state) {
    form.Image1->PictureChanged();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
}
BENCHMARK(BM_RepaintOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int toolkitArgc = 1;
  lenta::TApplication application(toolkitArgc, argv);
  // A failing redraw must not stop the run with a message box.
  lenta::SetErrorReporter([](const lenta::TErrorReport&) {});
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
