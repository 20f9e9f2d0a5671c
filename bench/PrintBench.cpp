// The printed tape of a 200 km run (10,000 synthetic samples, the
// counters show its length and pages) as a PDF on A4 in landscape at 10 mm per km: the layout,
// every page's redraw through the vector canvas and cairo's PDF, written to
// /dev/null; and a long print on threads.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "export/OutputFile.h"
#include "print/PrintLayout.h"
#include "tests/chart/SyntheticRun.h"

namespace {

void BM_PrintPdf200Km(benchmark::State& bench) {
  const lenta::PrintSheet sheet = lenta::SheetOf(lenta::kPapers[0], false);
  const lenta::Run run = lenta::test::SyntheticRun(10'000);
  lenta::View view;
  view.Scale = lenta::PrintScale(lenta::kDefaultHundredthsPerKm, sheet);
  lenta::KmInit(view, view.Scale, "0", true);
  for (auto _ : bench) {
    const lenta::PrintLayout layout = lenta::LayoutPrint(run, view, sheet, lenta::kDefaultHundredthsPerKm, {}, true);
    lenta::OutputFile out("/dev/null");
    lenta::WritePrintPdf(run, view, layout, false, "run.txt", out);
    bench.counters["pages"] = static_cast<double>(layout.PageCount);
    bench.counters["km"] = run.LastDistance() / 1000.0;
  }
}
BENCHMARK(BM_PrintPdf200Km)->Unit(benchmark::kMillisecond);

// A long run at 1 mm per km: about ten samples to a column of the chart,
// whose traces and bars the vector canvas reduces to a few lines a column,
// a colour's shapes reaching cairo as a few paths a page. Written to a
// temporary file, whose size in MB is a counter: cairo's time goes with
// the bytes of the pages it formats and compresses.
void BM_PrintPdfAt1MmPerKm(benchmark::State& bench) {
  constexpr int32_t kHundredthsPerKm = 100;
  const lenta::PrintSheet sheet = lenta::SheetOf(lenta::kPapers[0], false);
  const lenta::Run run = lenta::test::SyntheticRun(200'000);
  lenta::View view;
  view.Scale = lenta::PrintScale(kHundredthsPerKm, sheet);
  lenta::KmInit(view, view.Scale, "0", true);
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "lenta-print-bench.pdf";
  for (auto _ : bench) {
    const lenta::PrintLayout layout = lenta::LayoutPrint(run, view, sheet, kHundredthsPerKm, {}, true);
    {
      lenta::OutputFile out(path.string());
      lenta::WritePrintPdf(run, view, layout, false, "run.txt", out);
    }
    bench.counters["pages"] = static_cast<double>(layout.PageCount);
    bench.counters["samples"] = static_cast<double>(run.SampleCount - 1);
    bench.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_PrintPdfAt1MmPerKm)->Unit(benchmark::kMillisecond);

// A million samples at 1 mm per km, 74 pages, drawn on the argument's
// threads: a part of the pages each, cairo writing each part as a document
// of its own, QPDF joining them. Wall time, as the threads share the work.
void BM_PrintPdfOnThreads(benchmark::State& bench) {
  constexpr int32_t kHundredthsPerKm = 100;
  const auto threads = static_cast<int>(bench.range(0));
  const lenta::PrintSheet sheet = lenta::SheetOf(lenta::kPapers[0], false);
  const lenta::Run run = lenta::test::SyntheticRun(1'000'000);
  lenta::View view;
  view.Scale = lenta::PrintScale(kHundredthsPerKm, sheet);
  lenta::KmInit(view, view.Scale, "0", true);
  const lenta::PrintLayout layout = lenta::LayoutPrint(run, view, sheet, kHundredthsPerKm, {}, true);
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "lenta-print-threads-bench.pdf";
  for (auto _ : bench) {
    lenta::OutputFile out(path.string());
    lenta::WritePrintPdf(run, view, layout, false, "run.txt", out, nullptr, threads);
  }
  bench.counters["pages"] = static_cast<double>(layout.PageCount);
  bench.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::filesystem::remove(path);
}
BENCHMARK(BM_PrintPdfOnThreads)->Arg(1)->Arg(4)->Arg(8)->Arg(15)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
