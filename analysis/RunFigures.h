#pragma once
// What `lenta-cli info` tells of a run: its stored samples, the first and
// last time, the length, the indication codes it carries and its
// statistics.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Events.h"
#include "analysis/RunStatistics.h"
#include "data/Run.h"

namespace lenta {

struct RunFigures {
  int64_t Samples = 0;  // the stored samples, 1 .. SampleCount - 1
  // The rest only for a run with samples.
  std::optional<RunStatistics> Statistics;  // its events found by the thresholds
  std::string FirstTime, LastTime;          // HH:MM:SS
  float Length = 0;                         // metres: the last sample's distance
  std::vector<uint16_t> IndicationCodes;    // each code seen, ascending
};

// The figures of `run`, its events and codes found in parts on up to
// `threads` threads, the same on any number.
RunFigures FiguresOf(const Run& run, const EventThresholds& thresholds, int threads = 1);

}  // namespace lenta
