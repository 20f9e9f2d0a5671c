// The protocol of a 200 km run (10,000 synthetic samples) with 100 events,
// each with a verdict and a comment, and ten remarks: the tape's layout and
// the whole PDF, tables and tape pages, written to a file whose size the
// counters show. And a review of 10,000 events saved as JSON and loaded
// back.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "export/OutputFile.h"
#include "export/ReviewFile.h"
#include "print/Report.h"
#include "tests/chart/SyntheticRun.h"

namespace {

// `count` events spread evenly along the run, of every kind in turn, each
// judged and commented.
lenta::ReportContent ContentOf(const lenta::Run& run, int count) {
  // The run needs at least 21 samples for the spacing below to stay inside its table.
  lenta::ReportContent content;
  content.RecordingName = "run.txt";
  content.Sha256Hex = std::string(64, 'a');
  const int32_t last = run.SampleCount - 1;
  for (int i = 0; i < count; ++i) {
    lenta::Event e;
    e.Kind = static_cast<lenta::EventKind>(i % lenta::kEventKindCount);
    // Starts at sample 1 and leaves room for the 15 samples that follow. With last = 10,000 and
    // count = 100, event 1 starts at 1 + 9,980 / 100 = 100 and event 99 at 9,881, ending at 9,896.
    e.FirstSample = 1 + static_cast<int32_t>(int64_t{last - 20} * i / count);
    e.LastSample = e.FirstSample + 15;
    const lenta::TSample& a = run.Samples[static_cast<size_t>(e.FirstSample)];
    const lenta::TSample& b = run.Samples[static_cast<size_t>(e.LastSample)];
    e.StartMinutes = a.Minutes;
    e.StartSeconds = a.Seconds;
    e.EndMinutes = b.Minutes;
    e.EndSeconds = b.Seconds;
    e.DurationSeconds = 15;
    e.StartMetres = a.Distance;
    e.EndMetres = b.Distance;
    e.StartKm = a.Distance / 1000.0;
    e.EndKm = b.Distance / 1000.0;
    e.MaxSpeed = 87.5f;
    content.Events.push_back(e);
    // Verdict and comment are attached through the event's key, so its kind and samples must be
    // set before this. Odd events are confirmed, even ones dismissed.
    content.Review.SetVerdict(lenta::KeyOf(e), i % 2 ? lenta::Verdict::Confirmed : lenta::Verdict::Dismissed);
    content.Review.SetComment(lenta::KeyOf(e), "проверено по журналу, сигнал виден заранее");
  }
  // Remarks fall at 0, 10, and so on up to 90 percent of the run's length.
  for (int i = 0; i < 10; ++i) content.Review.AddRemark({run.LastDistance() * i / 10.0L, "замечание"});
  return content;
}

void BM_ReportPdf200Km100Events(benchmark::State& bench) {
  const lenta::PrintSheet sheet = lenta::SheetOf(lenta::kPapers[0], false);
  const lenta::Run run = lenta::test::SyntheticRun(10'000);
  lenta::View view;
  // The scale comes from the same sheet and length per kilometre that the layout is given below;
  // change them together.
  view.Scale = lenta::PrintScale(lenta::kDefaultHundredthsPerKm, sheet);
  lenta::KmInit(view, view.Scale, "0", true);
  const lenta::ReportContent content = ContentOf(run, 100);
  // The process id keeps two benchmark processes running at once from writing the same file.
  const std::string path = "/tmp/lenta-bench-report-" + std::to_string(::getpid()) + ".pdf";
  for (auto _ : bench) {
    const lenta::PrintLayout layout = lenta::LayoutReportTape(run, view, sheet, lenta::kDefaultHundredthsPerKm, true);
    // Made anew each round and destroyed at its end, so the file is no longer held open by this
    // object when its size is read after the loop.
    lenta::OutputFile out(path);
    lenta::WriteReportPdf(run, view, layout, content, out);
    bench.counters["tape_pages"] = static_cast<double>(layout.PageCount);
  }
  struct stat st {};
  ::stat(path.c_str(), &st);
  bench.counters["bytes"] = static_cast<double>(st.st_size);
  bench.counters["km"] = run.LastDistance() / 1000.0;
  ::unlink(path.c_str());
}
BENCHMARK(BM_ReportPdf200Km100Events)->Unit(benchmark::kMillisecond);

lenta::Review ReviewOf(int events) {
  lenta::Review review;
  review.RecordingName = "run.txt";
  review.RecordingSha256 = std::string(64, 'b');
  for (int i = 0; i < events; ++i) {
    // Keys need no run behind them: event 2 covers samples 15 to 20. Starts lie 7 apart and each
    // event spans 6 samples, so no two overlap and every key is distinct.
    const lenta::EventKey key{static_cast<lenta::EventKind>(i % lenta::kEventKindCount), 1 + i * 7, 1 + i * 7 + 5};
    // The two remainders mix all cases within six events: 0 has neither verdict nor comment, 3
    // only a comment, 2 and 4 only a verdict, 1 and 5 both.
    review.Events.push_back({key, i % 3 ? lenta::Verdict::Confirmed : lenta::Verdict::None,
                             i % 2 ? "проверено по журналу" : ""});
  }
  return review;
}

void BM_ReviewSave10000Events(benchmark::State& bench) {
  // Built once before the loop, so the rounds time the saving alone.
  const lenta::Review review = ReviewOf(10'000);
  const std::string path = "/tmp/lenta-bench-review-" + std::to_string(::getpid()) + ".json";
  for (auto _ : bench) lenta::SaveReviewFile(review, path);
  struct stat st {};
  ::stat(path.c_str(), &st);
  bench.counters["bytes"] = static_cast<double>(st.st_size);
  ::unlink(path.c_str());
}
BENCHMARK(BM_ReviewSave10000Events)->Unit(benchmark::kMillisecond);

void BM_ReviewLoad10000Events(benchmark::State& bench) {
  const std::string path = "/tmp/lenta-bench-review-load-" + std::to_string(::getpid()) + ".json";
  // The file is written before timing starts and removed only after the last round, since every
  // round reads it again.
  lenta::SaveReviewFile(ReviewOf(10'000), path);
  for (auto _ : bench) benchmark::DoNotOptimize(lenta::LoadReviewFile(path));
  ::unlink(path.c_str());
}
BENCHMARK(BM_ReviewLoad10000Events)->Unit(benchmark::kMillisecond);

}  // namespace
