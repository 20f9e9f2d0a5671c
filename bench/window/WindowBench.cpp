// The cost of one mouse movement over the chart: the complete redraw, the
// crosshair, the readout and the repaint of the image widget, on a run of
// 18,000 samples, drawn offscreen; and the readout's share on a run of
// 10,000,000 samples.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QWindow>
#include <QtGlobal>

#include "app/ErrorReporter.h"
#include "app/TApplication.h"
#include "app/TForm1.h"
#include "chart/Readout.h"
#include "data/Loader.h"
#include "examples/RunGenerator.h"
#include "tests/chart/SyntheticRun.h"

namespace {

constexpr int32_t kSamples = 18'000;

// A generated run cut to exactly kSamples samples after the origin record.
const lenta::LoadedRun& Run() {
  static const lenta::LoadedRun run = [] {
    lenta::LoadedRun loaded = lenta::LoadRecordingBytes(lenta::example::GenerateRunSeconds(kSamples + 200, 3));
    loaded.Samples.resize(kSamples + 1);
    return loaded;
  }();
  return run;
}

// A window holding the run, shown offscreen, with the scale typed in.
void SetUp(lenta::TForm1& form, int64_t scale) {
  lenta::LoadedRun run = Run();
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

constexpr int32_t kLongRun = 10'000'000;

// A window shown offscreen with a long synthetic run at 25 m/px. Arg 0 of
// the benchmarks: 1 when the run is marked as never going back (binary
// search), 0 when not (the scan); the view stands at the start of the run,
// where the scan, which runs from the end, is longest.
void SetUpLong(lenta::TForm1& form, const benchmark::State& state) {
  lenta::test::FillSyntheticRun(form.State, kLongRun);
  form.State.DistancesNonDecreasing = state.range(0) != 0;
  form.show();
  while (!form.windowHandle() || !form.windowHandle()->isExposed()) QCoreApplication::processEvents();
}

// The lookup and the texts alone.
void BM_ReadoutAt(benchmark::State& state) {
  lenta::TForm1 form;
  SetUpLong(form, state);
  const lenta::TKmGridView grid{0, true, true};
  int x = 0;
  for (auto _ : state) {
    x = (x + 7) % form.Image1->width();
    benchmark::DoNotOptimize(lenta::ReadoutAt(form.State, grid, x));
  }
}
BENCHMARK(BM_ReadoutAt)->Arg(1)->Arg(0)->ArgName("ordered")->Unit(benchmark::kMicrosecond);

// The whole mouse movement on the long run. Arg 1: the column moves by 7
// pixels each time, so the readout's labels take new texts and are painted
// with the image; at the same column they keep theirs, and the difference
// between the two is the labels' share. The redraw with its repaint alone
// follows for comparison.
void BM_LongMouseMove(benchmark::State& state) {
  lenta::TForm1 form;
  SetUpLong(form, state);
  const int step = static_cast<int>(state.range(1));
  int x = 300;
  for (auto _ : state) {
    x = (x + step) % form.Image1->width();
    form.Image1MouseMove(x, 300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
}
BENCHMARK(BM_LongMouseMove)
    ->Args({1, 7})
    ->Args({1, 0})
    ->Args({0, 7})
    ->ArgNames({"ordered", "step"})
    ->Unit(benchmark::kMicrosecond);

void BM_LongRedrawOnly(benchmark::State& state) {
  lenta::TForm1 form;
  SetUpLong(form, state);
  for (auto _ : state) {
    form._ReDraw();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
}
BENCHMARK(BM_LongRedrawOnly)->Arg(1)->ArgName("ordered")->Unit(benchmark::kMicrosecond);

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
