// The cost of one mouse movement over the chart: the complete redraw, the
// crosshair, the readout and the repaint of the image widget, on a run of
// 18,000 samples, drawn offscreen; the same for a wheel step, a Ctrl+wheel
// zoom, a drag step and a click that sets a marker; the mouse movement and
// the readout's share on runs of 10,000,000 samples, one whose distances
// never fall and one that steps back; and on those runs Ctrl+S and
// "Печать...", with the peak memory each takes; and Open on a recording of
// 10,000,000 lines, up to its first painted chart.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPrintEngine>
#include <QPrinter>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QTimer>
#include <QWindow>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "analysis/Readout.h"
#include "app/Application.h"
#include "app/ErrorReporter.h"
#include "app/TForm1.h"
#include "data/Loader.h"
#include "examples/RunGenerator.h"
#include "tests/chart/SyntheticRun.h"

namespace {

constexpr int32_t kSamples = 18'000;

// A generated run cut to exactly kSamples samples after the origin record.
const std::shared_ptr<const lenta::Run>& GeneratedRun() {
  static const std::shared_ptr<const lenta::Run> run = [] {
    lenta::Run loaded = lenta::LoadRecordingBytes(lenta::example::GenerateRunSeconds(kSamples + 200, 3));
    loaded.Samples.resize(kSamples + 1);
    loaded.SampleCount = kSamples + 1;
    return lenta::InstallRun(std::move(loaded));
  }();
  return run;
}

// A window holding the run, shown offscreen, with the scale typed in.
void SetUp(lenta::TForm1& form, int64_t scale) {
  form.CurrentRun = GeneratedRun();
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
  state.counters["samples"] = static_cast<double>(form.CurrentRun->SampleCount - 1);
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

// The window of SetUp with the scroll range of its scale and the view in
// the middle of the run.
void SetUpScrolled(lenta::TForm1& form, int64_t scale) {
  SetUp(form, scale);
  form.Button2Click();
  form.ScrollBar1->setValue(form.ScrollBar1->maximum() / 2);
  form.Image1MouseMove(300, 300);
}

// The events of the gestures, as the toolkit delivers them to the image.
void SendWheel(lenta::TForm1& form, int x, int angle, Qt::KeyboardModifiers modifiers) {
  const QPointF at(x, 300);
  QWheelEvent event(at, form.Image1->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(form.Image1, &event);
}

void SendMouse(lenta::TForm1& form, QEvent::Type type, int x, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPointF at(x, 300);
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, form.Image1->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    held, modifiers);
  QCoreApplication::sendEvent(form.Image1, &event);
  // A move reaches the window through the queue that merges moves.
  QCoreApplication::sendPostedEvents(form.Image1, QEvent::MetaCall);
}

void Repaint() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

// Arg: the scale, as for BM_MouseMove. One notch on and one back in turn.
void BM_WheelStep(benchmark::State& state) {
  lenta::TForm1 form;
  SetUpScrolled(form, state.range(0));
  int angle = -120;
  for (auto _ : state) {
    SendWheel(form, 300, angle, Qt::NoModifier);
    Repaint();
    angle = -angle;
  }
}
BENCHMARK(BM_WheelStep)->Arg(25)->Arg(500)->Unit(benchmark::kMicrosecond);

// Arg: the coarser of the two scales zoomed between, one step in and one
// out in turn (25 and 10, 500 and 200).
void BM_CtrlWheelZoom(benchmark::State& state) {
  lenta::TForm1 form;
  SetUpScrolled(form, state.range(0));
  int angle = 120;
  for (auto _ : state) {
    SendWheel(form, 300, angle, Qt::ControlModifier);
    Repaint();
    angle = -angle;
  }
}
BENCHMARK(BM_CtrlWheelZoom)->Arg(25)->Arg(500)->Unit(benchmark::kMicrosecond);

// One mouse movement of a drag, 7 pixels on and back in turn.
void BM_DragStep(benchmark::State& state) {
  lenta::TForm1 form;
  SetUpScrolled(form, state.range(0));
  SendMouse(form, QEvent::MouseButtonPress, 300);
  int x = 300;
  for (auto _ : state) {
    x = x == 300 ? 307 : 300;
    SendMouse(form, QEvent::MouseMove, x);
    Repaint();
  }
  SendMouse(form, QEvent::MouseButtonRelease, x);
}
BENCHMARK(BM_DragStep)->Arg(25)->Arg(500)->Unit(benchmark::kMicrosecond);

// A click that sets a marker, A and B in turn at different columns, with
// the measurement between them.
void BM_MarkerClick(benchmark::State& state) {
  lenta::TForm1 form;
  SetUpScrolled(form, state.range(0));
  int x = 200;
  bool shift = false;
  for (auto _ : state) {
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    SendMouse(form, QEvent::MouseButtonPress, x, modifiers);
    SendMouse(form, QEvent::MouseButtonRelease, x, modifiers);
    Repaint();
    x = (x + 37) % form.Image1->width();
    shift = !shift;
  }
}
BENCHMARK(BM_MarkerClick)->Arg(25)->Arg(500)->Unit(benchmark::kMicrosecond);

constexpr int32_t kLongRun = 10'000'000;

// Where the stepping-back run goes back, and by how much.
constexpr int32_t kStepBackEvery = 1000;
constexpr float kStepBackMetres = 200;

// A window shown offscreen with a long synthetic run at 25 m/px. Arg 0 of
// the benchmarks: 1 for the run as made, whose distances never fall (binary
// search), 0 for the same run made to step back by kStepBackMetres every
// kStepBackEvery samples (the scan from the end, passing over blocks); the
// view stands at the start of the run, where that scan is longest.
void SetUpLong(lenta::TForm1& form, const benchmark::State& state) {
  lenta::Run run = lenta::test::SyntheticRun(kLongRun);
  if (state.range(0) == 0) {
    float back = 0;
    for (int32_t i = 1; i <= kLongRun; ++i) {
      if (i % kStepBackEvery == 0) back += kStepBackMetres;
      run.Samples[static_cast<size_t>(i)].Distance -= back;
    }
    run.DistancesNonDecreasing = false;
  }
  // Installed as a load installs it, with the block summary the redraw
  // skips by.
  form.CurrentRun = lenta::InstallRun(std::move(run));
  form.show();
  while (!form.windowHandle() || !form.windowHandle()->isExposed()) QCoreApplication::processEvents();
}

// The lookup and the texts alone.
void BM_ReadoutAt(benchmark::State& state) {
  lenta::TForm1 form;
  SetUpLong(form, state);
  const lenta::KmGrid grid(form.CurrentView, form.CurrentView.Scale, {0, true, true});
  int x = 0;
  for (auto _ : state) {
    x = (x + 7) % form.Image1->width();
    benchmark::DoNotOptimize(lenta::ReadoutAt(*form.CurrentRun, grid, x));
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
    form.ReDrawAtScroll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
}
BENCHMARK(BM_LongRedrawOnly)->Arg(1)->Arg(0)->ArgName("ordered")->Unit(benchmark::kMicrosecond);

// The mouse movement over the long run scrolled along it. Arg 0 as above;
// arg 1: where the view stands, in per cent of the run. The redraw walks
// only the samples it can see, so the cost is that of the view at the
// start.
void BM_ScrolledLongMouseMove(benchmark::State& state) {
  lenta::TForm1 form;
  SetUpLong(form, state);
  const int64_t scale = 25;
  form.CurrentView.ScrollOffset =
      -static_cast<int32_t>(static_cast<int64_t>(form.CurrentRun->LastDistance()) * state.range(1) / 100 / scale);
  int x = 300;
  for (auto _ : state) {
    x = (x + 7) % form.Image1->width();
    form.Image1MouseMove(x, 300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
}
BENCHMARK(BM_ScrolledLongMouseMove)
    ->Args({1, 50})
    ->Args({1, 90})
    ->Args({0, 50})
    ->Args({0, 90})
    ->ArgNames({"ordered", "at"})
    ->Unit(benchmark::kMicrosecond);


// The resident memory of the process, and its peak since the last reset of
// the peak, in kB (Linux).
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The peak resident memory that the timed loop took above what the window
// held before it, in MB.
class PeakAbove {
 public:
  PeakAbove() : before_(StatusKb("VmRSS")) { ResetPeak(); }
  double Megabytes() const { return static_cast<double>(StatusKb("VmHWM") - before_) / 1024.0; }

 private:
  long before_;
};

// Scrolls the long run's view to `at` per cent of the run and draws it.
void ScrollLong(lenta::TForm1& form, int64_t at) {
  const int64_t scale = 25;
  form.CurrentView.ScrollOffset =
      -static_cast<int32_t>(static_cast<int64_t>(form.CurrentRun->LastDistance()) * at / 100 / scale);
  form.ReDrawAtScroll();
}

// Ctrl+S on the long run: the view drawn again and written as PNG (to
// /dev/null), with the peak memory it takes. Args as for
// BM_ScrolledLongMouseMove, at 0 being the start; BM_LongViewRedraw is the
// redraw of the same view in the window.
void BM_LongSaveView(benchmark::State& state) {
  lenta::TForm1 form;
  SetUpLong(form, state);
  ScrollLong(form, state.range(1));
  const PeakAbove peak;
  const lenta::ViewSnapshot view = form.Snapshot();
  for (auto _ : state) form.Saver.Save(view, QStringLiteral("/dev/null"));
  state.counters["peak_MB"] = peak.Megabytes();
}
BENCHMARK(BM_LongSaveView)
    ->Args({1, 0})
    ->Args({1, 90})
    ->Args({0, 90})
    ->ArgNames({"ordered", "at"})
    ->Unit(benchmark::kMicrosecond);

void BM_LongViewRedraw(benchmark::State& state) {
  lenta::TForm1 form;
  SetUpLong(form, state);
  ScrollLong(form, state.range(1));
  for (auto _ : state) form.ReDrawAtScroll();
}
BENCHMARK(BM_LongViewRedraw)
    ->Args({1, 0})
    ->Args({1, 90})
    ->Args({0, 90})
    ->ArgNames({"ordered", "at"})
    ->Unit(benchmark::kMicrosecond);

// A printer that lays out and paints its pages like any other, at 1200 dpi
// on A4 in landscape, but whose engine keeps nothing: the print's cost is
// the window's own, without a document's.
class NullEngine final : public QPaintEngine, public QPrintEngine {
 public:
  NullEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath& path) override { Elements += path.elementCount(); }
  void drawRects(const QRectF*, int count) override { Elements += count; }
  void drawTextItem(const QPointF&, const QTextItem&) override {}
  Type type() const override { return QPaintEngine::User; }

  void setProperty(PrintEnginePropertyKey, const QVariant&) override {}
  QVariant property(PrintEnginePropertyKey key) const override {
    switch (key) {
      case PPK_QPageLayout:
        return QVariant::fromValue(Layout);
      case PPK_Resolution:
        return kDpi;
      case PPK_FullPage:
        return true;
      default:
        return {};
    }
  }
  bool newPage() override {
    ++Pages;
    return true;
  }
  bool abort() override { return false; }
  int metric(QPaintDevice::PaintDeviceMetric id) const override {
    const QRect page = Layout.fullRectPixels(kDpi);
    switch (id) {
      case QPaintDevice::PdmWidth:
        return page.width();
      case QPaintDevice::PdmHeight:
        return page.height();
      case QPaintDevice::PdmWidthMM:
        return static_cast<int>(Layout.fullRect(QPageLayout::Millimeter).width());
      case QPaintDevice::PdmHeightMM:
        return static_cast<int>(Layout.fullRect(QPageLayout::Millimeter).height());
      case QPaintDevice::PdmNumColors:
        return INT_MAX;
      case QPaintDevice::PdmDepth:
        return 32;
      case QPaintDevice::PdmDevicePixelRatio:
        return 1;
      case QPaintDevice::PdmDevicePixelRatioScaled:
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default:
        return kDpi;
    }
  }
  QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }

  static constexpr int kDpi = 1200;
  QPageLayout Layout{QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()};
  int64_t Elements = 0;
  int64_t Pages = 1;
};

// The engine outlives the printer that uses it.
struct NullEngineHolder {
  NullEngine Engine;
};
class NullPrinter final : private NullEngineHolder, public QPrinter {
 public:
  NullPrinter() : QPrinter(QPrinter::HighResolution) { setEngines(&Engine, &Engine); }
  const NullEngine& Output() const { return Engine; }
};

// "Печать..." on the long run: the layout and every page painted, with the
// peak memory. Arg 1: hundredths of a millimetre per kilometre. At 1 (0.01
// mm per km) its 200,000 km take 8 pages, each of more than a million
// samples, whose joined traces the vector canvas gathers whole; at 100 (1 mm
// per km) about 750 pages of some 13,000 samples each.
void BM_LongPrint(benchmark::State& state) {
  lenta::TForm1 form;
  SetUpLong(form, state);
  form.Print.HundredthsPerKm = static_cast<int32_t>(state.range(1));
  const lenta::ViewSnapshot view = form.Snapshot();
  const PeakAbove peak;
  int64_t pages = 0;
  int64_t elements = 0;
  for (auto _ : state) {
    NullPrinter printer;
    pages = form.Print.PaintPages(view, printer);
    elements = printer.Output().Elements;
  }
  state.counters["peak_MB"] = peak.Megabytes();
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["path_elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_LongPrint)
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 100})
    ->ArgNames({"ordered", "hundredths"})
    ->Unit(benchmark::kMillisecond);

// Open on a recording of 10,000,000 lines, written to a temporary file on
// first use: the time from the command to the first paint of the loaded
// chart, and what the event loop did meanwhile. A timer ticks every 10 ms
// and asks for a repaint of the chart, as an uncovered window would; the
// counters give the paints of the chart and of all the window's widgets
// between the command and the end of its load (the load's own redraw), and
// the longest wait between two ticks.
class LargeRecording {
 public:
  LargeRecording() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lenta-open-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    path_ = (dir_ / "run.txt").string();
    std::ofstream(path_, std::ios::binary) << lenta::example::GenerateRunLines(10'000'000, 1);
  }
  ~LargeRecording() { std::filesystem::remove_all(dir_); }
  const std::string& Path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

class PaintWatch final : public QObject {
 public:
  explicit PaintWatch(lenta::TForm1& form) : form_(form) { QCoreApplication::instance()->installEventFilter(this); }
  ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool LoadDrawn = false;        // the load's own redraw has run
  bool ChartPainted = false;     // and the chart has been painted since
  int ChartPaints = 0;           // before LoadDrawn
  int WidgetPaints = 0;          // of any of the window's widgets, before LoadDrawn

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* widget = qobject_cast<QWidget*>(target);
    if (widget == nullptr || (widget != &form_ && !form_.isAncestorOf(widget))) return false;
    if (LoadDrawn) {
      if (widget == form_.Image1) ChartPainted = true;
    } else {
      ++WidgetPaints;
      if (widget == form_.Image1) ++ChartPaints;
    }
    return false;
  }

 private:
  lenta::TForm1& form_;
};

void BM_OpenLargeRun(benchmark::State& state) {
  static const LargeRecording recording;
  using Clock = std::chrono::steady_clock;
  double longestTick = 0;
  double loadSeconds = 0;
  for (auto _ : state) {
    lenta::TForm1 form;
    form.show();
    while (!form.windowHandle() || !form.windowHandle()->isExposed()) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    PaintWatch watch(form);
    Clock::time_point lastTick = Clock::now();
    longestTick = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const Clock::time_point now = Clock::now();
      longestTick = std::max(longestTick, std::chrono::duration<double>(now - lastTick).count());
      lastTick = now;
      form.Image1->update();
    });
    const Clock::time_point start = Clock::now();
    QObject::connect(&form, &lenta::TForm1::ChartDrawn, [&](int32_t offset) {
      if (offset != 0 || watch.LoadDrawn) return;
      watch.LoadDrawn = true;
      loadSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    });
    ticker.start();
    lastTick = Clock::now();
    form.OpenRecording(QString::fromStdString(recording.Path()));
    while (!watch.ChartPainted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["chart_paints_during_load"] = watch.ChartPaints;
    state.counters["widget_paints_during_load"] = watch.WidgetPaints;
    state.counters["longest_tick_ms"] = longestTick * 1e3;
    state.counters["to_load_redraw_ms"] = loadSeconds * 1e3;
    state.counters["samples"] = static_cast<double>(form.CurrentRun->SampleCount - 1);
  }
}
BENCHMARK(BM_OpenLargeRun)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int toolkitArgc = 1;
  lenta::Application application(toolkitArgc, argv);
  // A failing redraw must not stop the run with a message box.
  lenta::SetErrorReporter([](const lenta::ErrorReport&) {});
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
