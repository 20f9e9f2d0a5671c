#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Events.h"
#include "export/EventTable.h"

namespace lenta::cli {

struct EventsRequest {
  std::vector<std::string> Recordings;
  std::string Limits;  // empty without --limits
  std::string Output = "-";
  EventFormat Format = EventFormat::Csv;
  KmCounting Km;
  EventThresholds Thresholds;
  int Jobs = 1;
  bool Help = false;
};

// Reads the command line of `lenta-cli events`; throws UsageError.
EventsRequest ParseEventsOptions(const std::vector<std::string_view>& args);

// `lenta-cli events RECORDING... [options]`; returns the exit status.
int EventsCommand(const std::vector<std::string_view>& args);

}  // namespace lenta::cli
