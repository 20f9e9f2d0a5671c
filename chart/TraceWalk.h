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
#include <limits>

#include "chart/Canvas.h"
#include "chart/ChartMapping.h"
#include "chart/ChartStages.h"
#include "data/Arith.h"
#include "data/Run.h"
#include "data/SampleBlocks.h"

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

// What a trace rule does when the walk passes over samples: nothing.
struct NothingCarried {
  void operator()(int32_t, int32_t) const {}
};

// The column at or left of which the lines of a pen of width `penWidth`
// leave every column of the bitmap untouched: a line covers the columns of
// its ends widened by the brush, which reaches w - 1 - floor(w / 2) columns
// right of a centre (0 for widths 1 and 2). A width of 0 stands for a pen
// not known to the stage, whose lines may reach anywhere.
inline int64_t UntouchedLimit(int32_t penWidth) {
  if (penWidth <= 0) return std::numeric_limits<int64_t>::min();
  const int64_t reach = penWidth > 1 ? penWidth - 1 - penWidth / 2 : 0;
  return -1 - reach;
}

class TraceWalk {
 public:
  TraceWalk(const ChartContext& ctx, const TraceColumns& columns)
      : samples_(ctx.Run.Samples.data()),
        count_(ctx.Count()),
        width_(ctx.Target.Width()),
        origin_(ctx.Origin()),
        columns_(columns),
        blocks_(UsableBlocks(ctx)) {}

  // Sample 1, with the origin record as its predecessor.
  WalkPosition Start() const { return {1, columns_(origin_.Distance)}; }

  // Calls rule(step, out) for every sample from `at` on, up to the first
  // at or beyond the right edge; the rule writes what it draws to `out`,
  // an Out of `sink`.
  //
  // Where the run is summarised in blocks, a stretch of samples that the
  // summary shows to lie at or left of column `untouched` (at most -1, see
  // UntouchedLimit for the pen that draws; see PassedOver for the stretch)
  // and not left of kLowestKept is walked at its first and its last sample
  // only: the rule runs for the first as always, then carried(first, last)
  // tells it that the samples between were passed over, then the walk goes
  // on at the last with its true predecessor's column. Whatever the rule
  // draws from the first sample's last point to the last sample's first
  // point lies at or left of `untouched` on the canvas too, as did
  // everything the samples in between would have drawn, so neither touches
  // the bitmap; from the last sample on the walk is the full one again.
  // What the rule itself carries from sample to sample (beyond the
  // predecessor, which it reads from the table) it restores in `carried`.
  template <typename Sink, typename Rule, typename Carried = NothingCarried>
  void EverySample(WalkPosition at, Sink& sink, Rule&& rule, int64_t untouched = kNoLimit,
                   Carried&& carried = Carried{}) const {
    Walk<false>(at, sink, rule, untouched, carried);
  }

  // As EverySample, but calls the rule only where the segment from the
  // predecessor can show: the sample right of column 0 and its predecessor
  // left of column W. The samples left of the chart are passed over without
  // their columns.
  //
  // Stretches that the summary shows to lie at or left of that column are
  // passed over in the same way, also where their columns wrap on the
  // canvas: their samples draw nothing here, as the test is made on the
  // full columns.
  template <typename Sink, typename Rule>
  void VisibleSegments(WalkPosition at, Sink& sink, Rule&& rule) const {
    NothingCarried carried;
    Walk<true>(at, sink, rule, kNoLimit, carried);
  }

  static constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::min();

 private:
  // The leftmost column that reaches the canvas as it is. The canvas takes
  // the low 32 bits of a column, so one further left comes out right of
  // the chart, and a line from it to a column left of the chart crosses
  // the bitmap.
  static constexpr int64_t kLowestKept = std::numeric_limits<int32_t>::min();

  // The run's summary, where it covers every stored sample and the count
  // is all of them (a run built by hand may have neither).
  static const SampleBlock* UsableBlocks(const ChartContext& ctx) {
    const Run& run = ctx.Run;
    const bool whole = ctx.Count() == static_cast<int64_t>(run.Samples.size());
    return whole && run.Blocks.Covers(run.Samples) ? run.Blocks.Blocks.data() : nullptr;
  }

  // Whether every distance of the block lies in the interval that `skip`
  // passes over, which is one range of floats in their numeric order.
  static bool BlockSkips(const SampleBlock& block, const LeftSkip& skip) {
    return skip.SkipsAll(block.LowKey, block.HighKey);
  }

  // The last sample of the longest stretch from sample i (within the
  // count) whose distances all lie in `skip`'s interval, as far as the
  // summary tells: whole blocks that lie in it, and then, in a block whose
  // distances never fall, the samples up to the first one outside it. In
  // such a block, once a distance lies in the interval, the later ones lie
  // in it as long as they do not pass its upper end, so that bisection
  // finds that first one. i itself when the summary tells nothing.
  int32_t PassedOver(int32_t i, const LeftSkip& skip) const {
    const int32_t count = count_;
    int64_t at = i;  // the first sample not known to lie in the interval
    if (BlockSkips(blocks_[at / kSampleBlock], skip)) {
      at = (at / kSampleBlock + 1) * kSampleBlock;
      while (at < count && BlockSkips(blocks_[at / kSampleBlock], skip)) at += kSampleBlock;
    }
    if (at < count && blocks_[at / kSampleBlock].Ordered && skip.Skips(samples_[at].Distance)) {
      int64_t lo = at + 1;
      int64_t hi = std::min<int64_t>((at / kSampleBlock + 1) * kSampleBlock, count);
      while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (skip.Skips(samples_[mid].Distance)) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      at = lo;
    }
    return static_cast<int32_t>(std::min<int64_t>(at, count) - 1 > i ? std::min<int64_t>(at, count) - 1 : i);
  }

  template <bool kVisibleOnly, typename Sink, typename Rule, typename Carried>
  void Walk(WalkPosition at, Sink& sink, Rule& rule, int64_t untouched, Carried& carried) const {
    // Most traces shift nothing before the rounding; their loop is built
    // without that shift.
    const ChartMapping map = columns_.Map;
    const int64_t after = columns_.After;
    if (columns_.Before == 0) {
      Walk<kVisibleOnly>(at, sink, rule, untouched, carried, [&](float d) { return WrapAdd(map.X(d), after); });
    } else {
      const TraceColumns columns{map, columns_.Before, after};
      Walk<kVisibleOnly>(at, sink, rule, untouched, carried, columns);
    }
  }

  template <bool kVisibleOnly, typename Sink, typename Rule, typename Carried, typename Column>
  void Walk(WalkPosition at, Sink& sink, Rule& rule, int64_t untouched, Carried& carried,
            const Column& column) const {
    const TSample* const samples = samples_;
    const int32_t count = count_;
    const int64_t W = width_;
    // A sample at or left of column min(0, W - 1) draws nothing, and as the
    // predecessor of the next sample it lies left of W.
    const int64_t leftLimit = std::min<int64_t>(0, W - 1);
    LeftSkip skip;
    if constexpr (kVisibleOnly) skip = LeftSkip(columns_, leftLimit);
    // The blocks passed over: only where no sample in them can end the walk
    // at the right edge.
    const SampleBlock* blocks = nullptr;
    LeftSkip blockSkip;
    if constexpr (kVisibleOnly) {
      blocks = blocks_;
      blockSkip = skip;
    } else {
      untouched = std::min<int64_t>(untouched, -1);
      if (untouched != kNoLimit && untouched < W && blocks_ != nullptr) {
        blocks = blocks_;
        blockSkip = LeftSkip(columns_, untouched, kLowestKept);
      }
    }
    int64_t xPrev = at.XPrev;
    int32_t i = at.Next;
    // Where the walk next looks for a stretch to pass over: where it starts
    // and at each block's first sample.
    int32_t nextBlock = blocks == nullptr ? count : i;
    bool passing = false;  // the stretch walks the first sample of those passed over
    int32_t blockLast = 0;
    while (i < count) {
      int32_t end = count - i > Sink::kSteps ? i + Sink::kSteps : count;
      if (i == nextBlock) {
        blockLast = PassedOver(i, blockSkip);
        passing = blockLast - i >= 2;
        const int32_t from = passing ? blockLast : i;
        const int64_t nextStart = (int64_t{from} / kSampleBlock + 1) * kSampleBlock;
        nextBlock = nextStart < count ? static_cast<int32_t>(nextStart) : count;
        if (passing) end = i + 1;
      }
      if (end > nextBlock) end = nextBlock;
      auto out = sink.Open();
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
      if (passing) {
        passing = false;
        carried(i, blockLast);
        xPrev = column(samples[blockLast - 1].Distance);
        i = blockLast;
      }
    }
  }

  const TSample* samples_;
  int32_t count_;
  int32_t width_;
  const TSample& origin_;
  TraceColumns columns_;
  const SampleBlock* blocks_;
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
  explicit TraceOut(TracePoint* at) : at_(at) {}
  void MoveTo(int64_t x, int64_t y) { *at_++ = {Wrap32(x), Wrap32(y), false}; }
  void LineTo(int64_t x, int64_t y) { *at_++ = {Wrap32(x), Wrap32(y), true}; }
  TracePoint* At() const { return at_; }

 private:
  TracePoint* at_;
};

struct IssueTrace {
  Canvas& Target;
  void operator()(const TracePoint* points, size_t count) const { Target.TraceTo(points, count); }
};

// The points of one trace, at most two a step, handed to the canvas as
// runs of TraceTo.
using TraceRun = Gathered<TracePoint, TraceOut, 256, 2, IssueTrace>;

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
