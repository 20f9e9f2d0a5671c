/*
 * Describes the commands of lenta-cli and reads their command lines. One table, kCommands, gives
 * each command its usage text and the options it accepts; names in it are looked up in the option
 * table for help, value checks and whether a value follows. ParseCommandOptions turns the accepted
 * names into specs, lets ParseOptions split the arguments into flags, values and positionals, then
 * checks the values. The typed readers such as IntOption come after that and count on the check
 * having been made. A bad command line leaves as a UsageError.
 */
#include "cli/Options.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <span>

#include "cli/ErrorReport.h"
#include "cli/OptionTable.h"
#include "data/Processors.h"
#include "export/OutputFile.h"
#include "scale/KmInit.h"

namespace lenta::cli {

namespace {

// A line of a command's options in its usage: an option of the table with
// the help this command gives it (the table's when empty) at its column, or
// without a name a line of text as it stands.
struct OptionLine {
  std::string_view Name;
  std::string_view Help = {};
  // Counts only together with a Help of its own: OptionsOf leaves the table's column in place when
  // Help is empty.
  int Column = 16;
};

// The initializer_list members point at their elements without owning them. That works for
// constants at namespace scope, whose arrays live as long as the program; an entry assembled
// inside a function and kept would be left pointing at nothing.
struct CommandUsage {
  std::string_view Name;
  std::string_view Text;  // the synopsis and what the command does
  std::initializer_list<OptionLine> Lines;
  bool WritesFile;  // an output the notes on outputs apply to
  std::initializer_list<std::string_view> Accepts;  // the options of the table it takes
  // The output a command cannot do without, as its refusal names it ("OUT.png").
  std::string_view NeedsOutput = {};
};

// The options events and summary share, and the thresholds of the events
// (for events, summary and report), as the usage lists them.
constexpr std::string_view kManyRunsOptions[] = {"--limits", "--start-km", "--down", "--calibration",
                                                 "--format", "--jobs",     "--review"};
constexpr std::string_view kThresholdOptions[] = {"--stop-speed", "--stop-min",      "--aux-fall",
                                                  "--margin",     "--overspeed-min", "--gap-min"};
constexpr std::string_view kManyRunsNote =
    "      Failed recordings are reported one line each and the others written.\n";

// Has to hold --output and the names of both arrays above, since those only feed the help: an
// option added there but not here would be described and then refused as unknown. It stands before
// kCommands, whose entries copy it and share its elements.
const std::initializer_list<std::string_view> kManyRunsAccepts = {
    "--output",   "--limits",   "--start-km",      "--down",    "--format", "--jobs",  "--stop-speed",
    "--stop-min", "--aux-fall", "--overspeed-min", "--margin",  "--gap-min", "--review", "--calibration"};

// The order here is the order of the commands in the full help and in the short list. Lines
// decides what the help shows and Accepts what the parser takes, and nothing ties the two
// together, so a new option goes into both. Names in either must exist in the option table,
// because they are looked up without a test for null.
const CommandUsage kCommands[] = {
    {"export",
     "  lenta-cli export RECORDING [--output FILE] [--format csv] [--calibration FILE]\n"
     "                  [--jobs N]\n"
     "      Decodes the recording and writes its samples as CSV to standard output\n"
     "      or to FILE.\n",
     {{"--calibration", "adds a column km, each sample's true kilometre"},
      {"--jobs", "the threads that read the recording and write the CSV\n(default: the processors)"}},
     true,
     {"--output", "--format", "--jobs", "--calibration"}},
    {"info",
     "  lenta-cli info RECORDING [--stop-speed KMH] [--stop-min S] [--jobs N]\n"
     "      Loads the recording and prints a short summary of the run and its\n"
     "      statistics: running and stopped time, stops, average speed while moving\n"
     "      and the distance run under each colour of the indication.\n",
     {{"--jobs", "the threads that read the recording\n(default: the processors)"}},
     false,
     {"--stop-speed", "--stop-min", "--jobs"}},
    {"events",
     "  lenta-cli events RECORDING... [--limits FILE] [--start-km X] [--down]\n"
     "                  [--calibration FILE] [--format csv|jsonl] [--jobs N]\n"
     "                  [--output FILE] [thresholds]\n"
     "      Lists the events of each run: stop, red, indication, aux_fall, gap and,\n"
     "      with --limits, overspeed; in the order of the files, each in run order.\n"
     "      With fewer recordings than jobs, each is read on the jobs left over.\n",
     {},
     true,
     kManyRunsAccepts},
    {"summary",
     "  lenta-cli summary RECORDING... [--limits FILE] [--start-km X] [--down]\n"
     "                   [--calibration FILE] [--format csv|jsonl] [--jobs N]\n"
     "                   [--output FILE] [thresholds]\n"
     "      A row for each run, in the order of the files: the recording, its\n"
     "      SHA-256, first and last time, samples, length, running and stopped\n"
     "      time, average speed while moving, highest speed, the distance under\n"
     "      each colour and the count of each kind of event (as events finds them).\n"
     "      With --calibration the length is the true one.\n",
     {},
     true,
     kManyRunsAccepts},
    {"render",
     "  lenta-cli render RECORDING -o OUT.png [--scale N] [--start-km X] [--down]\n"
     "                  [--real-tape] [--offset PX] [--grid-shift N] [--size WxH] [--whole]\n"
     "                  [--calibration FILE] [--format png|pdf|svg] [--jobs N]\n"
     "                  [--compare OTHER [--other-...]]\n"
     "      Draws the chart as the window shows it after loading the recording.\n"
     "      The format follows OUT's extension (.png, .pdf, .svg) or --format; PNG\n"
     "      for a name without one. A PDF or SVG has one point (pixel) per chart pixel.\n",
     {{"--scale"},
      {"--start-km", "kilometre at the start of the run (default {default})"},
      {"--down"},
      {"--real-tape"},
      {"--offset"},
      {"--grid-shift", "moves the kilometre grid by N pixels, as N presses of '>'\n(or of '<' when N is negative)"},
      {"--calibration", "the grid's lines on the whole true kilometres, which\n--start-km no longer sets"},
      {"--size"},
      {"--whole", "the whole run in one image, 10 pixels of margin on each\nside; only the height of --size is used"},
      {"--compare", "the speed trace of the recording OTHER over the chart, in\ndark blue, each sample at the chart's column of its kilometre"},
      {"--other-start-km", "kilometre at the start of OTHER (default: --start-km)"},
      {"--other-down"},
      {"--other-calibration"},
      {"--jobs", "the threads that read the recording\n(default: the processors)"}},
     true,
     {"--output", "--scale", "--start-km", "--down", "--real-tape", "--offset", "--grid-shift", "--size", "--whole",
      "--format", "--jobs", "--calibration", "--compare", "--other-start-km", "--other-down", "--other-calibration"},
     "OUT.png"},
    {"measure",
     "  lenta-cli measure RECORDING --from KM --to KM [--start-km X] [--down] [--scale N]\n"
     "                   [--calibration FILE] [--jobs N]\n"
     "      Prints what lies between two kilometres as the grid labels them: the\n"
     "      distance, the time between the samples under them, the average speed\n"
     "      and the lowest and highest speed of the samples between them.\n",
     {{"--start-km", "kilometre at the start of the run (default {default})"},
      {"--down"},
      {"--scale", "metres per pixel of the view whose grid is read (default {default})"},
      {"--calibration", "true kilometres: the distance is the true one, and a\nline 'recorded:' gives the recorded distance beside it"},
      {"--jobs", "the threads that read the recording\n(default: the processors)"}},
     false,
     {"--from", "--to", "--start-km", "--down", "--scale", "--jobs", "--calibration"}},
    {"print",
     "  lenta-cli print RECORDING -o OUT.pdf [--mm-per-km N] [--paper A4|A3|LETTER]\n"
     "                 [--portrait] [--start-km X] [--down] [--real-tape]\n"
     "                 [--from KM] [--to KM] [--calibration FILE] [--format pdf] [--jobs N]\n"
     "                 [--compare OTHER [--other-start-km X] [--other-down]\n"
     "                 [--other-calibration FILE]]\n"
     "      Prints the run over pages of a PDF at a true scale, the pages overlapping\n"
     "      by 5 mm, each with a header line.\n",
     {{"--mm-per-km"},
      {"--paper"},
      {"", "      --from, --to    the kilometres, as the grid labels them, to print\n"},
      {"--calibration", "true kilometres for the grid, the range and the headers"},
      {"", "      --compare OTHER, --other-start-km X, --other-down, --other-calibration FILE\n"},
      {"", "                      as for render\n"},
      {"--jobs", "the threads that read the recording\n(default: the processors)"}},
     true,
     {"--output", "--mm-per-km", "--paper", "--portrait", "--start-km", "--down", "--real-tape", "--from", "--to",
      "--format", "--jobs", "--calibration", "--compare", "--other-start-km", "--other-down", "--other-calibration"},
     "OUT.pdf"},
    {"report",
     "  lenta-cli report RECORDING -o REPORT.pdf [--review FILE] [--limits FILE]\n"
     "                  [--mm-per-km N] [--paper A4|A3|LETTER] [--start-km X] [--down]\n"
     "                  [--real-tape] [--format pdf] [--jobs N] [--calibration FILE]\n"
     "                  [thresholds]\n"
     "      The protocol of the run as a PDF, in Russian: the recording (name,\n"
     "      SHA-256, first and last time, length), the thresholds, limits and\n"
     "      calibration used, the statistics and the table of events with their\n"
     "      verdicts and comments; then the tape at a true scale as print lays it\n"
     "      out, each event's stretch marked above the chart with its row number,\n"
     "      and the remarks.\n",
     {{"", "      -o, --output FILE  the PDF to write\n"},
      {"--review", "the review (default: RECORDING.lenta.json when it exists);\nits start km, direction, real tape, thresholds, limits\nand calibration serve where the command line gives none;\na review of another recording is refused"},
      {"--limits", "CSV of from_km,to_km,limit_kmh[,colour], or the same with ';'\nand decimal commas as a spreadsheet saves it: the speed\nlimits, whose overspeeds become events"},
      {"--mm-per-km"},
      {"--paper", "A4 (default), A3 or LETTER, on its side"},
      {"--start-km", "kilometre at the start of the run (default {default})"},
      {"--down"},
      {"--real-tape", "the tape in real-tape mode"},
      {"--format", "pdf, the one format (default)"},
      {"--jobs", "accepted, though the recording is read on one thread,\nwhich takes its SHA-256"},
      {"--calibration", "the true kilometre, in place of the review's: CSV of\nsample,km, time,km or distance_m,km (or the same with ';'\nand decimal commas); the table's and the tape's kilometres"},
      {"", "      thresholds of the events, each in place of the review's:\n"}},
     true,
     {"--output", "--review", "--limits", "--mm-per-km", "--paper", "--start-km", "--down", "--real-tape", "--format",
      "--jobs", "--stop-speed", "--stop-min", "--aux-fall", "--margin", "--overspeed-min", "--gap-min",
      "--calibration"},
     "REPORT.pdf"},
    {"compare",
     "  lenta-cli compare MAIN OTHER [--start-km X] [--down] [--other-start-km X]\n"
     "                   [--other-down] [--step KM] [--format csv|jsonl] [--jobs N]\n"
     "                   [--output FILE] [--calibration FILE] [--other-calibration FILE]\n"
     "      Compares two runs over the kilometres both cover: a row at every whole\n"
     "      multiple of the step, in the order MAIN passes them, with km, each run's\n"
     "      time of day and speed at its first passage (linear between its samples),\n"
     "      its seconds since k0, the start of the stretch both cover, and delta_s,\n"
     "      the seconds OTHER lost (positive: slower up to the row).\n",
     {{"--start-km", "kilometre at the start of MAIN (default {default})"},
      {"--down", "MAIN's kilometres count down along the run"},
      {"--other-start-km", "kilometre at the start of OTHER (default: MAIN's)"},
      {"--other-down"},
      {"", "      --calibration FILE, --other-calibration FILE  each run's true kilometre\n"},
      {"", "                      (see CALIBRATION under the manual page); both runs are\n"},
      {"", "                      then compared on their true kilometres; a warning\n"},
      {"", "                      when MAIN has one and OTHER none\n"},
      {"--step"},
      {"--format", "csv or jsonl, one JSON object a line (default: the\nextension of FILE, csv for standard output)"},
      {"--jobs", "the threads that read each recording\n(default: the processors)"}},
     true,
     {"--start-km", "--down", "--other-start-km", "--other-down", "--step", "--format", "--output", "--jobs", "--calibration", "--other-calibration"}}

};

constexpr std::string_view kOutputNote =
    "An output FILE or OUT.png of '-' is standard output. A regular file is replaced\n"
    "only once it is written whole; a FIFO or a device is written as it stands; a\n"
    "directory, a socket, a block device and the recording itself are refused. An\n"
    "output whose extension is none of the command's formats is refused unless\n"
    "--format names one.\n";
constexpr std::string_view kErrorNote =
    "Errors are reported on standard error as FILE:LINE: MESSAGE with exit status 1;\n"
    "a bad command line gives exit status 2.\n";

// Matches the whole name. Null for an unknown command is an ordinary answer: IsCommand turns it
// into false, UsageText into the help of all commands, and OptionsOfCommand into an empty list.
const CommandUsage* UsageOf(std::string_view command) {
  for (const CommandUsage& usage : kCommands) {
    if (usage.Name == command) return &usage;
  }
  return nullptr;
}

// Declared ahead because OptionsOf calls it before its definition.
std::string SharedOptionsOf(const CommandUsage& usage);

std::string UsageOfOptions(std::span<const std::string_view> names) {
  std::string text;
  for (const std::string_view name : names) text.append(OptionUsage(*OptionNamed(name)));
  return text;
}

std::string OptionsOf(const CommandUsage& usage) {
  std::string text;
  for (const OptionLine& line : usage.Lines) {
    // A nameless line is copied as it stands, so its text brings its own indent and its own
    // newline.
    if (line.Name.empty()) {
      text.append(line.Help);
      continue;
    }
    // A copy, so that the command's wording and column replace the table's for this one text. The
    // value's name stays the table's, and "{default}" in the new wording is still filled in by
    // OptionUsage.
    OptionEntry entry = *OptionNamed(line.Name);
    if (!line.Help.empty()) {
      entry.Help = line.Help;
      entry.Column = line.Column;
    }
    text.append(OptionUsage(entry));
  }
  // The shared options come last. For report this puts the thresholds right under the heading that
  // ends its own lines.
  return text.append(SharedOptionsOf(usage));
}

std::string SharedOptionsOf(const CommandUsage& usage) {
  // The choice goes by the command's name, so a further command over many recordings has to be
  // added here as well as to kCommands.
  if (usage.Name == "events" || usage.Name == "summary") {
    return UsageOfOptions(kManyRunsOptions).append(UsageOfOptions(kThresholdOptions)).append(kManyRunsNote);
  }
  return usage.Name == "report" ? UsageOfOptions(kThresholdOptions) : std::string();
}

}  // namespace

bool IsCommand(std::string_view command) { return UsageOf(command) != nullptr; }

// With a known command gives that command's help; with any other name, the empty one included, the
// help of all commands.
std::string UsageText(std::string_view command) {
  std::string text = "Usage:\n";
  if (const CommandUsage* usage = UsageOf(command)) {
    text.append(usage->Text).append(OptionsOf(*usage));
    // Commands that only print, such as info and measure, go without the note on output files.
    if (usage->WritesFile) text.append(kOutputNote);
    return text.append(kErrorNote);
  }
  for (const CommandUsage& usage : kCommands) text.append(usage.Text).append(OptionsOf(usage));
  text.append(
      "  lenta-cli --version\n"
      "  lenta-cli --help, or lenta-cli COMMAND --help for one command\n");
  return text.append(kOutputNote).append(kErrorNote);
}

// The names are taken from kCommands, so a new command shows up here without a change.
std::string ShortUsageText() {
  std::string text = "Usage: lenta-cli COMMAND ...\nCommands:";
  for (const CommandUsage& usage : kCommands) text.append(" ").append(usage.Name);
  return text.append(
      "\n"
      "lenta-cli COMMAND --help describes one command, lenta-cli --help all of them.\n");
}

// Returns the exit status, so a command can answer --help by returning this call. Help that cannot
// be written, to a closed pipe or a full disk for instance, is reported and does not count as
// success.
int PrintUsage(std::string_view command) {
  try {
    WriteAll(STDOUT_FILENO, UsageText(command));
  } catch (const Error& e) {
    return ReportError("standard output", e);
  }
  return 0;
}

// An unknown command gives no names, and ParseCommandOptions then refuses its options as unknown,
// apart from --help and -h.
std::vector<std::string_view> OptionsOfCommand(std::string_view command) {
  const CommandUsage* usage = UsageOf(command);
  return usage ? std::vector<std::string_view>(usage->Accepts) : std::vector<std::string_view>{};
}

// Gives the options with their values already checked, which IntOption and the other typed readers
// depend on. The values stay text.
Options ParseCommandOptions(std::string_view command, const std::vector<std::string_view>& args) {
  std::vector<OptionSpec> specs;
  for (const std::string_view name : OptionsOfCommand(command)) specs.push_back(OptionNamed(name)->Spec);
  Options options = ParseOptions(args, specs);
  // Help wins over bad values: "export --jobs x --help" still prints the help. An unknown option
  // or a missing value has thrown in ParseOptions by then.
  if (options.Help) return options;
  for (const auto& [name, value] : options.Values) {
    // Called only for its exception: with an empty name render says "render needs -o OUT.png" and
    // not that --output needs a file name. For a command that can do without an output the call
    // returns, and CheckValue below refuses the empty name.
    if (name == "--output" && value.empty()) OutputOption(command, options);
    CheckValue(*OptionNamed(name), value);
  }
  return options;
}

const std::string& OutputOption(std::string_view command, const Options& options) {
  // The result is a reference, so the case without --output needs a string that outlives the call.
  // Otherwise the reference leads into `options` and is good only as long as that object is.
  static const std::string kNone;
  const std::string* output = options.Value("--output");
  const CommandUsage* usage = UsageOf(command);
  // A missing output and an empty one are refused alike.
  if (usage && !usage->NeedsOutput.empty() && (!output || output->empty())) {
    throw UsageError(std::string(command) + " needs -o " + std::string(usage->NeedsOutput));
  }
  return output ? *output : kNone;
}

// Null means the option was not given, which differs from a value given as empty text. Flags are
// kept apart and are not found here. The pointer leads into this object, so it must not outlive
// it.
const std::string* Options::Value(std::string_view name) const {
  auto it = Values.find(name);
  return it == Values.end() ? nullptr : &it->second;
}

Options ParseOptions(const std::vector<std::string_view>& args, std::initializer_list<OptionSpec> specs) {
  return ParseOptions(args, std::vector<OptionSpec>(specs));
}

// Walks the arguments once from left to right. An argument is a positional, the end mark "--", a
// request for help, or an option that may use up the next argument as its value. Whether a value
// makes sense is not looked at here.
Options ParseOptions(const std::vector<std::string_view>& args, const std::vector<OptionSpec>& specs) {
  Options options;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // A lone "-" is too short for an option and becomes a positional, as does an empty argument. A
    // positional that begins with '-', such as "-5", has to come after "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      options.Positionals.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after help, so a later unknown option still throws.
      options.Help = true;
      continue;
    }
    std::string_view name = arg;
    std::string_view inlineValue;
    bool hasInlineValue = false;
    // Only long options take a value after '='; "-o=x" is looked up whole and refused. The split
    // is at the first '=', so "--output=a=b" gives the value "a=b".
    if (size_t eq = arg.find('='); arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
      hasInlineValue = true;
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : specs) {
      if (name == s.Name || (!s.ShortName.empty() && name == s.ShortName)) spec = &s;
    }
    if (!spec) throw UsageError("unknown option '" + std::string(arg) + "'");
    // Both spellings are stored under the long name, so "-o a --output b" fills one entry and the
    // later value, "b", stays.
    std::string key(spec->Name);
    if (!spec->TakesValue) {
      if (hasInlineValue) throw UsageError("option " + key + " takes no value");
      options.Flags.insert(key);
    } else if (hasInlineValue) {
      options.Values[key] = std::string(inlineValue);
    } else {
      if (i + 1 >= args.size()) throw UsageError("option " + key + " needs a value");
      // The next argument is taken whatever it looks like, so "--offset -20" gives "-20", and
      // "--help" in this place would be a value too. The increment keeps the loop from reading it
      // again as an argument.
      options.Values[key] = std::string(args[++i]);
    }
  }
  return options;
}

// Reads a decimal number with an optional sign, and writes `value` only on success. The digits are
// read as an unsigned 64-bit magnitude, which leaves the range of int32_t to one comparison.
bool ReadInt32(std::string_view text, int32_t& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // A digit must follow the one sign taken off, which refuses "", "-" and "+-5".
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // Refuses text left over, as in "12km", and numbers too large even for 64 bits.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  // The negative side reaches one further: "-2147483648" is read, "2147483648" is refused.
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (magnitude > limit) return false;
  // Negated in 64 bits, because 2^31 does not fit an int32_t before its sign is turned.
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
  return true;
}

// Splits at the first 'x', so "800x600" gives 800 and 600, while "800x600x2" fails on the height
// "600x2". On failure `width` may already be written, as with "800xabc"; the outputs count only
// when the result is true.
bool ReadSize(std::string_view text, int32_t& width, int32_t& height) {
  size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  std::string_view w = text.substr(0, x), h = text.substr(x + 1);
  auto positive = [](std::string_view part, int32_t& out) {
    // The test for a leading digit refuses "+800", which ReadInt32 alone would take; the last test
    // refuses 0.
    return !part.empty() && part[0] >= '0' && part[0] <= '9' && ReadInt32(part, out) && out > 0;
  };
  return positive(w, width) && positive(h, height);
}

// `fallback` is for an option that was not given.
int32_t IntOption(const Options& options, std::string_view name, int32_t fallback) {
  const std::string* text = options.Value(name);
  if (!text) return fallback;
  int32_t value = 0;
  // The result is not looked at because CheckValue has read the same text with the same function.
  // An option read here therefore needs the check WholeNumber or JobCount in the table; other text
  // would give 0, not the fallback.
  ReadInt32(*text, value);
  return value;
}

int JobsOption(const Options& options) {
  // The default is held to kMostJobs, the same upper bound CheckValue sets for a number given by
  // hand.
  return IntOption(options, "--jobs", std::min(UsableProcessors(), kMostJobs));
}

// Hands on the text as it was typed, without turning it into a number.
std::string StartKmOption(const Options& options) {
  const std::string* start = options.Value("--start-km");
  return start ? *start : std::string(kDefaultStartKm);
}

}  // namespace lenta::cli
