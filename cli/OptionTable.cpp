/*
 * Holds the table of options from which both parsing and the usage texts draw. OptionNamed finds
 * an entry by its long name, CheckValue tests the text of a value by the entry's rule, and
 * OptionUsage lays the entry out as help lines. Where a help text holds "{default}", OptionUsage
 * asks DefaultOf, which takes the value from fresh render settings or from the reading's fields.
 * The table is constant, so the calls share no changing state and may come in any order.
 */
#include "cli/OptionTable.h"

#include <fmt/format.h>

#include "analysis/Reading.h"
#include "chart/RenderSettings.h"
#include "cli/Thresholds.h"

namespace lenta::cli {
namespace {

constexpr std::string_view kIndent = "      ";

// The last number of an entry, where given, replaces the help column of 16; the thresholds use 18
// because "--overspeed-min S" is 17 characters long. A help text may hold "{default}" only if
// DefaultOf knows the option, or the words around it close over nothing.
constexpr OptionEntry kOptions[] = {
    {{"--output", "-o", true}, "FILE", ValueCheck::FileName, "the file to write ('-': standard output)"},
    {{"--format", "", true}, "F", ValueCheck::None,
     "csv or jsonl, one JSON object a line (default: the\n"
     "extension of FILE, csv for standard output)"},
    {{"--jobs", "-j", true}, "N", ValueCheck::JobCount, "recordings read at once (default: the processors)"},
    {{"--limits", "", true}, "FILE", ValueCheck::FileName,
     "CSV of from_km,to_km,limit_kmh[,colour], or the same with ';'\n"
     "and decimal commas as a spreadsheet saves it"},
    {{"--start-km", "", true}, "X", ValueCheck::Number, "kilometre at the start of each run (default {default})"},
    {{"--down", "", false}, "", ValueCheck::None, "kilometres count down along the run"},
    {{"--calibration", "", true}, "FILE", ValueCheck::FileName,
     "the true kilometre: CSV of sample,km, time,km or\n"
     "distance_m,km (or the same with ';' and decimal commas)"},
    {{"--review", "", true}, "FILE", ValueCheck::FileName,
     "the review of the one recording (lenta-cli report): events\n"
     "gain its verdict and comment columns, summary its counts\n"
     "of confirmed, dismissed, unjudged and stale verdicts; its\n"
     "start km, direction, thresholds, limits and calibration\n"
     "serve where the command line gives none"},
    {{"--stop-speed", "", true}, "KMH", ValueCheck::FiniteReal, "slower is standing (default {default})", 18},
    {{"--stop-min", "", true}, "S", ValueCheck::WholeNumber, "shortest stop, seconds (default {default})", 18},
    {{"--aux-fall", "", true}, "F", ValueCheck::FiniteReal, "smallest fall, steps of the auxiliary scale (default {default})", 18},
    {{"--margin", "", true}, "KMH", ValueCheck::FiniteReal, "allowed over the limit (default {default})", 18},
    {{"--overspeed-min", "", true}, "S", ValueCheck::WholeNumber, "shortest overspeed, seconds (default {default})", 18},
    {{"--gap-min", "", true}, "S", ValueCheck::WholeNumber,
     "longest step between two samples that is no gap,\n"
     "seconds (default {default})",
     18},
    {{"--scale", "", true}, "N", ValueCheck::WholeNumber, "metres per pixel (default {default})"},
    {{"--real-tape", "", false}, "", ValueCheck::None, "real-tape mode"},
    {{"--offset", "", true}, "PX", ValueCheck::WholeNumber, "x position of the start of the run (default {default})"},
    {{"--grid-shift", "", true}, "N", ValueCheck::WholeNumber, "moves the kilometre grid by N pixels"},
    {{"--size", "", true}, "WxH", ValueCheck::Size, "image size (default {default})"},
    {{"--whole", "", false}, "", ValueCheck::None, "the whole run in one image"},
    {{"--compare", "", true}, "OTHER", ValueCheck::None, "the speed trace of the recording OTHER over the chart"},
    {{"--other-start-km", "", true}, "X", ValueCheck::Number, "kilometre at the start of OTHER"},
    {{"--other-down", "", false}, "", ValueCheck::None, "OTHER's kilometres count down along the run"},
    {{"--other-calibration", "", true}, "FILE", ValueCheck::FileName, "OTHER's true kilometre, as --calibration"},
    {{"--from", "", true}, "KM", ValueCheck::None, "the kilometre, as the grid labels it, where the stretch begins"},
    {{"--to", "", true}, "KM", ValueCheck::None, "the kilometre, as the grid labels it, where the stretch ends"},
    {{"--mm-per-km", "", true}, "N", ValueCheck::None, "millimetres of paper per kilometre (default 10, to 0.01)"},
    {{"--paper", "", true}, "P", ValueCheck::None, "A4 (default), A3 or LETTER, on its side unless --portrait"},
    {{"--portrait", "", false}, "", ValueCheck::None, "the paper upright"},
    {{"--step", "", true}, "KM", ValueCheck::None, "kilometres from row to row (default 1)"},
};

}  // namespace

std::span<const OptionEntry> OptionTable() { return kOptions; }

const OptionEntry* OptionNamed(std::string_view name) {
  for (const OptionEntry& entry : kOptions) {
    // Only the long name is compared, so "-o" finds nothing here. The pointer leads into the
    // constant table and stays valid for the whole run of the program.
    if (entry.Spec.Name == name) return &entry;
  }
  return nullptr;
}

std::string DefaultOf(std::string_view name) {
  // Freshly made settings carry the defaults themselves, so the help follows when a default in
  // RenderSettings changes.
  const RenderSettings view;
  if (name == "--scale") return fmt::format("{}", view.Scale);
  if (name == "--offset") return fmt::format("{}", view.Offset);
  if (name == "--size") return fmt::format("{}x{}", view.Width, view.Height);
  // The other defaults belong to the reading: each field is asked for its option name until one
  // matches, so a new field needs no line here.
  for (std::size_t i = 0; i < kReadingFieldCount; ++i) {
    const auto field = static_cast<ReadingField>(i);
    if (OptionNameOf(field) == name) return DefaultTextOf(field);
  }
  return {};
}

// Returns quietly when the value passes. The text itself is not changed or stored; the command
// converts it again when it reads the option.
void CheckValue(const OptionEntry& entry, std::string_view value) {
  const std::string name(entry.Spec.Name);
  const std::string quoted = "'" + std::string(value) + "'";
  int32_t whole = 0;
  int32_t height = 0;
  switch (entry.Check) {
    case ValueCheck::None:
      return;
    case ValueCheck::FileName:
      if (value.empty()) throw UsageError(name + " needs a file name");
      return;
    case ValueCheck::Number:
      if (!IsRealNumber(value)) throw UsageError(name + " needs a number, not " + quoted);
      return;
    case ValueCheck::FiniteReal:
      if (!RealNumberOf(value)) throw UsageError(name + " needs a number, not " + quoted);
      return;
    case ValueCheck::WholeNumber:
    case ValueCheck::JobCount:
      if (!ReadInt32(value, whole)) throw UsageError(name + " needs a whole number, not " + quoted);
      // The range is tested after the number has been read, so "--jobs two" is told that a whole
      // number is needed and "--jobs 0" that it must lie between 1 and kMostJobs.
      if (entry.Check == ValueCheck::JobCount && (whole < 1 || whole > kMostJobs)) {
        throw UsageError(name + " needs a number from 1 to " + std::to_string(kMostJobs));
      }
      return;
    case ValueCheck::Size:
      // `whole` and `height` only receive the two sides; the answer is whether both could be read.
      if (!ReadSize(value, whole, height)) throw UsageError(name + " needs WIDTHxHEIGHT, not " + quoted);
      return;
  }
}

std::string OptionUsage(const OptionEntry& entry) {
  std::string text(kIndent);
  text.append(entry.Spec.Name);
  if (!entry.Value.empty()) text.append(" ").append(entry.Value);
  const size_t column = kIndent.size() + static_cast<size_t>(entry.Column);
  // Pads to the help column, or puts two spaces where the name already reaches it. "--jobs N"
  // takes 6 + 8 = 14 characters and gets 8 spaces up to column 22; "--other-start-km X" takes 24
  // and gets two.
  text.append(text.size() < column ? column - text.size() : 2, ' ');
  std::string help(entry.Help);
  if (const size_t at = help.find("{default}"); at != std::string::npos) {
    // 9 is the length of "{default}". Only the first one in a text is replaced.
    help.replace(at, 9, DefaultOf(entry.Spec.Name));
  }
  // The first help line goes on behind the option's name, and each later one starts under it after
  // `column` spaces. A help text must not end in a newline, or a line of blanks would follow it.
  for (size_t start = 0;;) {
    const size_t end = help.find('\n', start);
    text.append(help, start, end == std::string::npos ? std::string::npos : end - start).append("\n");
    if (end == std::string::npos) break;
    start = end + 1;
    text.append(column, ' ');
  }
  return text;
}

}  // namespace lenta::cli
