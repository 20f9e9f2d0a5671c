#pragma once
// How the trace stages go through the samples and hand what they draw to
// the canvas. Every trace walks the samples the same way: from sample 1 to
// the count, each at its trace's column, stopping at the first sample at or
// beyond the right edge, with the column of the sample before carried from
// step to step. A trace states only what it draws at a step.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "chart/Canvas.h"
#include "chart/ChartMapping.h"
#include "chart/ChartStages.h"
#include "data/Arith.h"
#include "data/RunState.h"

namespace lenta {

// One step of a walk: a sample, its predecessor (the origin record for
// sample 1) and their columns.
struct TraceStep {
  const TSample& Sample;
  const TSample& Prev;
  int64_t X;
  int64_t XPrev;
};

// Where a walk stands: the next sample to visit and the column carried
// from its predecessor.
struct WalkPosition {
  int32_t Next;
  int64_t XPrev;
};

// Gathers the items of one batched canvas operation and hands them on to
// issue(items, count) when flushed. A walk writes a stretch of up to kSteps
// steps, at most kPerStep items each, through the Out that Open gives, so
// that the loop over a stretch holds no canvas call; Close takes back what
// was written.
template <typename Item, typename Out, int32_t kStepsAtOnce, int32_t kItemsPerStep, typename Issue>
class Gathered {
 public:
  static constexpr int32_t kSteps = kStepsAtOnce;
  static constexpr int32_t kPerStep = kItemsPerStep;

  explicit Gathered(Issue issue) : issue_(issue) {}

  // One item outside a walk.
  void Add(const Item& item) {
    if (count_ == kCapacity) Flush();
    items_[count_++] = item;
  }
  // An Out with room for kSteps steps.
  Out Open() {
    if (kCapacity - count_ < kRoom) Flush();
    return Out(items_.data() + count_);
  }
  void Close(const Out& out) { count_ = static_cast<size_t>(out.At() - items_.data()); }
  void Flush() {
    const size_t count = count_;
    count_ = 0;
    if (count != 0) issue_(items_.data(), count);
  }

 private:
  static constexpr size_t kRoom = static_cast<size_t>(kSteps) * kPerStep;
  static constexpr size_t kCapacity = 2 * kRoom;
  Issue issue_;
  size_t count_ = 0;
  std::array<Item, kCapacity> items_;
};

// Runs draw() and then hands on what it gathered into `gathered`; when
// draw fails part way, what was gathered before still reaches the canvas
// before the error goes on.
template <typename G, typename Draw>
void Gathering(G& gathered, Draw&& draw) {
  try {
    draw();
  } catch (...) {
    gathered.Flush();
    throw;
  }
  gathered.Flush();
}

class TraceWalk {
 public:
  TraceWalk(const ChartContext& ctx, const TraceColumns& columns)
      : samples_(ctx.State.Samples.data()),
        count_(ctx.Count()),
        width_(ctx.Target.Width()),
        origin_(ctx.Origin()),
        columns_(columns) {}

  // Sample 1, with the origin record as its predecessor.
  WalkPosition Start() const { return {1, columns_(origin_.Distance)}; }

  // Calls rule(step, out) for every sample from `at` on, up to the first
  // at or beyond the right edge; the rule writes what it draws to `out`,
  // an Out of `sink`.
  template <typename Sink, typename Rule>
  void EverySample(WalkPosition at, Sink& sink, Rule&& rule) const {
    Walk<false>(at, sink, rule);
  }

  // As EverySample, but calls the rule only where the segment from the
  // predecessor can show: the sample right of column 0 and its predecessor
  // left of column W. The samples left of the chart are passed over without
  // their columns.
  template <typename Sink, typename Rule>
  void VisibleSegments(WalkPosition at, Sink& sink, Rule&& rule) const {
    Walk<true>(at, sink, rule);
  }

 private:
  template <bool kVisibleOnly, typename Sink, typename Rule>
  void Walk(WalkPosition at, Sink& sink, Rule& rule) const {
    // Most traces shift nothing before the rounding; their loop is built
    // without that shift.
    const ChartMapping map = columns_.Map;
    const int64_t after = columns_.After;
    if (columns_.Before == 0) {
      Walk<kVisibleOnly>(at, sink, rule, [&](float d) { return WrapAdd(map.X(d), after); });
    } else {
      const TraceColumns columns{map, columns_.Before, after};
      Walk<kVisibleOnly>(at, sink, rule, columns);
    }
  }

  template <bool kVisibleOnly, typename Sink, typename Rule, typename Column>
  void Walk(WalkPosition at, Sink& sink, Rule& rule, const Column& column) const {
    const TSample* const samples = samples_;
    const int32_t count = count_;
    const int64_t W = width_;
    // A sample at or left of column min(0, W - 1) draws nothing, and as the
    // predecessor of the next sample it lies left of W.
    const int64_t leftLimit = std::min<int64_t>(0, W - 1);
    LeftSkip skip;
    if constexpr (kVisibleOnly) skip = LeftSkip(columns_, leftLimit);
    int64_t xPrev = at.XPrev;
    int32_t i = at.Next;
    while (i < count) {
      auto out = sink.Open();
      const int32_t end = count - i > Sink::kSteps ? i + Sink::kSteps : count;
      try {
        for (; i < end; ++i) {
          const TSample& s = samples[i];
          if (kVisibleOnly && skip.Skips(s.Distance)) {
            xPrev = leftLimit;
            continue;
          }
          const int64_t x = column(s.Distance);
          if (x >= W) break;
          if (!kVisibleOnly || (x > 0 && xPrev < W)) rule(TraceStep{s, samples[i - 1], x, xPrev}, out);
          xPrev = x;
        }
      } catch (...) {
        sink.Close(out);
        throw;
      }
      sink.Close(out);
      if (i < end) return;
    }
  }

  const TSample* samples_;
  int32_t count_;
  int32_t width_;
  const TSample& origin_;
  TraceColumns columns_;
};

// Where a walk writes the items of a step.
template <typename Item>
class ItemOut {
 public:
  explicit ItemOut(Item* at) : at_(at) {}
  void Add(const Item& item) { *at_++ = item; }
  Item* At() const { return at_; }

 private:
  Item* at_;
};

// Where a walk writes the points of a trace.
class TraceOut {
 public:
  explicit TraceOut(TTracePoint* at) : at_(at) {}
  void MoveTo(int64_t x, int64_t y) { *at_++ = {Wrap32(x), Wrap32(y), false}; }
  void LineTo(int64_t x, int64_t y) { *at_++ = {Wrap32(x), Wrap32(y), true}; }
  TTracePoint* At() const { return at_; }

 private:
  TTracePoint* at_;
};

struct IssueTrace {
  Canvas& Target;
  void operator()(const TTracePoint* points, size_t count) const { Target.TraceTo(points, count); }
};

// The points of one trace, at most two a step, handed to the canvas as
// runs of TraceTo.
using TraceRun = Gathered<TTracePoint, TraceOut, 256, 2, IssueTrace>;

// The point where a trace starts, before its walk.
inline void StartTrace(TraceRun& run, int64_t x, int64_t y) { run.Add({Wrap32(x), Wrap32(y), false}); }

// Draws one trace: draw(run) with a fresh TraceRun, whose points all reach
// the canvas, also when draw fails part way.
template <typename Draw>
void DrawTrace(Canvas& canvas, Draw&& draw) {
  TraceRun run(IssueTrace{canvas});
  Gathering(run, [&] { draw(run); });
}

}  // namespace lenta
