#pragma once
// The one place where the module meets the core's run: how a run is loaded
// and held, where its samples lie, and how its events, statistics and chart
// are made. The rest of the module sees a SharedRun, samples, events and
// bitmaps only, so that a change of the core's run type changes this file
// and CoreRun.cpp alone.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/CalibrationFile.h"
#include "analysis/Events.h"
#include "analysis/Review.h"
#include "analysis/RunFigures.h"
#include "analysis/RunSummary.h"
#include "chart/Bitmap.h"
#include "chart/RenderSettings.h"
#include "data/Run.h"
#include "data/TSample.h"

namespace lenta::python {

// A decoded run, immutable once loaded and shared by the Python Run and by
// every numpy array that views its samples.
using SharedRun = std::shared_ptr<const Run>;

// A recording named by its path, or held in memory under a name.
struct Recording {
  std::string Path;
  std::optional<std::string_view> Bytes;
};

// Throws Error as the loader does (Error::Line() names the failing line),
// and "Out of memory" for a table that does not fit. A file or bytes of
// some size are parsed on up to `threads` threads, with the same run.
SharedRun LoadRecording(const Recording& recording, int threads = 1);

// A calibration of a batch's runs: its table, resolved against each run as
// it is loaded, and the name a failure gives it.
struct BatchCalibration {
  std::shared_ptr<const CalibrationTable> Table;  // none without one
  std::string Name;
};

// The summary row of a recording, its events found by `settings`, its
// kilometres the calibration's for it when there is one. Throws as
// LoadRecording does, and Error naming the calibration and its line.
RunSummary SummarizeRecording(const Recording& recording, const EventSettings& settings,
                              const BatchCalibration& calibration = {});

// The stored samples, 1 .. SampleCount - 1: the rows of `lenta-cli export`.
std::span<const TSample> StoredSamples(const Run& run);

std::vector<Event> EventsOf(const Run& run, const EventSettings& settings);
// The events of a recording loaded for them alone (a batch's), which needs
// no more of the run than its samples. Throws as LoadRecording does.
std::vector<Event> EventsOfRecording(const Recording& recording, const EventSettings& settings,
                                     const BatchCalibration& calibration = {});

// A recording read with the review of it: its events found by `settings`
// and its summary row. A review of another recording (by the SHA-256 of
// the bytes read) throws Error as lenta-cli reports it; the rest throws as
// SummarizeRecording does.
struct ReviewedRecording {
  std::vector<Event> Events;
  RunSummary Summary;
};
ReviewedRecording ReviewRecording(const Recording& recording, const EventSettings& settings,
                                  const BatchCalibration& calibration, const Review& review);
// Throws Error when `review` is not of the recording read from `recording`
// whose samples are `run`'s; a recording in memory is named by `sha256Hex`.
void CheckReviewOfRun(const Review& review, const std::string& path, const std::optional<std::string>& sha256Hex);

// The view of `lenta-cli render`; Whole fits the width and the offset to
// the run as --whole does.
struct ViewRequest {
  RenderSettings Settings;
  bool Whole = false;
};
// Throws Error from the chart, and Error with the CLI's message when the
// whole run is too wide to draw.
Bitmap RenderView(const Run& run, const ViewRequest& request);
// The checks of the CLI's options of a render; the message of the first one
// that fails, or nothing.
std::optional<std::string> ViewRequestProblem(const ViewRequest& request);

}  // namespace lenta::python
