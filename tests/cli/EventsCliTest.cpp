// lenta-cli events and the statistics of lenta-cli info, run as a user
// runs them: outputs, errors on standard error and exit statuses.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/RunGenerator.h"
#include "tests/cli/RunCli.h"
#include "tests/data/TempDir.h"

namespace lenta {
namespace {

namespace fs = std::filesystem;

// Runs the events and info commands on the example recording, on generated ones and on a short one
// written by hand, and checks their output, messages and exit status. Input files are written to
// the fixture's directory, passed by path to the program, and the text that comes back is split
// into rows or searched for an event kind between commas. Many tests pair two runs that differ in
// one option, such as the format, the number of jobs or a threshold, and compare the results. The
// hand-written recording is small enough to work out its times and speeds from its lines.
const std::string kExampleRun = std::string(LENTA_SOURCE_DIR) + "/examples/run.txt";
const std::string kExampleLimits = std::string(LENTA_SOURCE_DIR) + "/examples/limits.csv";
// Ends in a line feed, so it can be checked as a whole line and also put in front of expected rows
// to form a complete output.
constexpr std::string_view kCsvHeader =
    "file,kind,start_time,end_time,duration_s,start_km,end_km,start_m,end_m,max_speed_kmh,limit_kmh,detail\n";

using Result = testing::CliResult;
using testing::ReadText;

class EventsCli : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) const { return dir_.Write(name, bytes); }
  std::string Path(const std::string& name) const { return (dir_.Path() / name).string(); }

  Result Run(const std::vector<std::string>& args) const { return testing::RunCli(dir_.Path(), args); }

  testing::TempDir dir_;
};

// The closing line feed adds no empty entry, so for CSV the size is the number of events plus one
// for the header.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Searches again one character after a match, so overlapping matches count too. Kinds are passed
// with a comma on both sides: ",red," then matches the kind but not the detail green>red, which
// ends its row.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(EventsCli, TheExampleRunListsEveryKindWithTheExampleLimits) {
  const Result r = Run({"events", kExampleRun, "--limits", kExampleLimits});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  ASSERT_TRUE(r.Out.starts_with(kCsvHeader));
  for (const char* kind : {",stop,", ",red,", ",indication,", ",aux_fall,", ",overspeed,"}) {
    EXPECT_GT(Count(r.Out, kind), 0u) << kind;
  }
  // The run stands for 28 s at its start: the first event, at kilometre 0.
  EXPECT_EQ(Lines(r.Out)[1], kExampleRun + ",stop,09:47:13,09:47:41,28,0.000,0.000,0,0,0,120,");
  // Without limits there is no overspeed and no limit.
  const Result plain = Run({"events", kExampleRun});
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  EXPECT_EQ(Count(plain.Out, ",overspeed,"), 0u);
  // The header is counted once on both sides, so the equation says that limits add the overspeed
  // rows and neither remove nor split other events.
  EXPECT_EQ(Lines(plain.Out).size() + Count(r.Out, ",overspeed,"), Lines(r.Out).size());
}

TEST_F(EventsCli, JsonLinesCarryTheSameEventsAsTheCsv) {
  const Result csv = Run({"events", kExampleRun, "--limits", kExampleLimits, "--start-km", "300", "--down"});
  const Result json =
      Run({"events", kExampleRun, "--limits", kExampleLimits, "--start-km", "300", "--down", "--format", "jsonl"});
  ASSERT_EQ(json.Status, 0) << json.Err;
  const std::vector<std::string> rows = Lines(csv.Out), objects = Lines(json.Out);
  // CSV has a header and JSON lines have none, so objects[i] belongs to rows[i + 1] in what
  // follows.
  ASSERT_EQ(objects.size() + 1, rows.size());
  // What CSV leaves empty is null here. The limit is null although a limits file is given, while
  // the same stop counted from kilometre 0 has a limit of 120.
  EXPECT_EQ(objects[0], "{\"file\":\"" + kExampleRun +
                            "\",\"kind\":\"stop\",\"start_time\":\"09:47:13\",\"end_time\":\"09:47:41\","
                            "\"duration_s\":28,\"start_km\":300.000,\"end_km\":300.000,\"start_m\":0,\"end_m\":0,"
                            "\"max_speed_kmh\":0,\"limit_kmh\":null,\"detail\":null}");
  for (size_t i = 0; i < objects.size(); ++i) {
    EXPECT_TRUE(objects[i].starts_with('{') && objects[i].ends_with('}')) << objects[i];
    // Cuts out the second field: it starts after the path and its comma, and its length is the
    // position of the next comma less that start. For a path of 20 characters and the kind stop,
    // the comma is at 25 and the length is 25 - 20 - 1 = 4.
    const std::string kind = rows[i + 1].substr(kExampleRun.size() + 1, rows[i + 1].find(',', kExampleRun.size() + 1) -
                                                                         kExampleRun.size() - 1);
    EXPECT_NE(objects[i].find("\"kind\":\"" + kind + "\""), std::string::npos) << objects[i];
  }
}

// Recordings generated as the example is, some of them broken; a run of
// 3 minutes has its stops and changes.
TEST_F(EventsCli, ManyJobsWriteWhatOneJobWrites) {
  std::vector<std::string> args = {"events", "--limits", kExampleLimits};
  for (int i = 0; i < 24; ++i) {
    const std::string name = "run" + std::to_string(i) + ".txt";
    // Index 5 is missing and indices 3, 10 and 17 are broken, which makes the four errors expected
    // below. The other twenty recordings are readable.
    if (i == 5) {
      args.push_back(Path("missing.txt"));
    } else if (i % 7 == 3) {
      args.push_back(Write(name, "0#10#30#14#0#0#0\n1#10#30#15#x#0#0\n"));
    } else {
      example::RunGenerator generator(static_cast<uint64_t>(i));
      std::string text;
      while (generator.Elapsed() < 900 || !generator.SecondDone()) generator.AppendLine(text);
      args.push_back(Write(name, text));
    }
  }
  std::vector<std::string> one = args, many = args;
  one.insert(one.end(), {"--jobs", "1"});
  many.insert(many.end(), {"--jobs", "8"});
  const Result first = Run(one);
  // One bad recording is enough for status 1, but the events of the readable ones are still
  // written, as the number of rows shows.
  EXPECT_EQ(first.Status, 1);
  EXPECT_GT(Lines(first.Out).size(), 24u);
  const std::vector<std::string> errors = Lines(first.Err);
  ASSERT_EQ(errors.size(), 4u) << first.Err;
  // The messages follow the order of the command line: run3 is the first bad input and the missing
  // file the second. The 2 is the line with the x.
  EXPECT_EQ(errors[0], Path("run3.txt") + ":2: 'x' is not a valid integer value.");
  EXPECT_EQ(errors[1], Path("missing.txt") + ": File not found.");
  // The order in which parallel jobs finish can vary between runs, so one match would say little.
  // Both streams have to equal those of a single job each time.
  for (int repeat = 0; repeat < 3; ++repeat) {
    const Result again = Run(many);
    EXPECT_EQ(again.Status, 1);
    EXPECT_EQ(again.Out, first.Out);
    EXPECT_EQ(again.Err, first.Err);
  }
}

// 3 s forwards at 10 m/s, 15 s backwards at 10 m/s under green, 5 s
// backwards at 13.75 m/s (49.5 km/h) under red past a limit of 45, then 12 s
// standing: running backwards is running, at the size of its speed.
TEST_F(EventsCli, RunningBackwardsIsRunningAtTheSizeOfItsSpeed) {
  std::string text = "0#10#0#0#6#0#0\n";
  // k is the second of the sample and stays below 60, so the minute never has to change. The fifth
  // field turns from 6 to 1 at k = 19, together with the higher speed.
  for (int k = 1; k <= 35; ++k) {
    const char* speed = k <= 3 ? "10" : k <= 18 ? "-10" : k <= 23 ? "-13.75" : "0";
    text += std::string(speed) + "#10#0#" + std::to_string(k) + (k <= 18 ? "#6" : "#1") + "#0#0\n";
  }
  const std::string run = Write("back.txt", text);
  // The range starts at -1 because the run goes back past its start, to kilometre -0.245, and the
  // limit has to apply there too.
  const std::string limits = Write("limits.csv", "from_km,to_km,limit_kmh\n-1,10,45\n");
  const Result events = Run({"events", run, "--limits", limits});
  ASSERT_EQ(events.Status, 0) << events.Err;
  // Durations are the last sample's time less the first's: five samples from second 19 to 23 last
  // 4 s, twelve standing ones from 24 to 35 last 11 s. The indication stays red to the end, but
  // the red event stops at 23 with the movement. The overspeed detail is the excess, 49.5 - 45.
  // Events that begin in the same second come as red, indication, overspeed.
  EXPECT_EQ(events.Out, std::string(kCsvHeader) +
                            run + ",red,10:00:19,10:00:23,4,-0.165,-0.236,-164.50615,-235.81914,49.5,45,\n" +
                            run + ",indication,10:00:19,10:00:19,0,-0.165,-0.165,-164.50615,-164.50615,49.5,45,green>red\n" +
                            run + ",overspeed,10:00:19,10:00:23,4,-0.165,-0.236,-164.50615,-235.81914,49.5,45,+4.5\n" +
                            run + ",stop,10:00:24,10:00:35,11,-0.245,-0.245,-244.73326,-244.73326,0,45,\n");
  const Result info = Run({"info", run});
  ASSERT_EQ(info.Status, 0) << info.Err;
  // Red and green add up to 0.310 km although the run ends only 0.245 km from its start: distance
  // run backwards is added, not taken off. The highest speed is 13.75 * 3.6 = 49.5 without its
  // sign.
  for (const char* line : {"highest speed:    49.5 km/h\n", "running time:     0:00:23\n",
                           "stopped time:     0:00:11\n", "average speed:    38.2 km/h while moving\n",
                           "under red:        0.096 km\n", "under green:      0.214 km\n"}) {
    EXPECT_NE(info.Out.find(line), std::string::npos) << line << info.Out;
  }
}

TEST_F(EventsCli, ABadLimitsFileIsReportedByItsLineAndNothingIsWritten) {
  const std::string limits = Write("limits.csv", "from_km,to_km,limit_kmh\n0,10,80\n1,2x,60\n");
  const std::string output = Path("events.csv");
  const Result r = Run({"events", kExampleRun, "--limits", limits, "-o", output});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, limits + ":3: '2x' is not a valid kilometre.\n");
  EXPECT_FALSE(fs::exists(output));
}

// The example's limits as a spreadsheet set for a decimal comma saves them.
std::string SpreadsheetLimits() {
  // The UTF-8 byte order mark, which a reader has to skip before the first column name.
  std::string text = "\xEF\xBB\xBF";
  for (char c : ReadText(kExampleLimits)) {
    // Each character is replaced once, from the original text, so a decimal comma just written is
    // not turned into a semicolon: 104.5,80 becomes 104,5;80.
    if (c == ',') {
      text += ';';
    } else if (c == '.') {
      text += ',';
    } else if (c == '\n') {
      text += "\r\n";
    } else {
      text += c;
    }
  }
  return text;
}

TEST_F(EventsCli, ALimitsFileSavedByASpreadsheetGivesTheSameEvents) {
  const std::string spreadsheet = Write("limits.csv", SpreadsheetLimits());
  // Makes sure the file really contains a decimal comma; otherwise the comparison below would not
  // test its reading.
  ASSERT_NE(ReadText(spreadsheet).find(";104,5;80;"), std::string::npos);
  const Result plain = Run({"events", kExampleRun, "--limits", kExampleLimits});
  const Result saved = Run({"events", kExampleRun, "--limits", spreadsheet});
  ASSERT_EQ(saved.Status, 0) << saved.Err;
  EXPECT_EQ(saved.Out, plain.Out);
  // Equal outputs without an overspeed would not show that the limits were read.
  EXPECT_GT(Count(saved.Out, ",overspeed,"), 0u);
}

TEST_F(EventsCli, AnOutputThatIsAFileReadIsRefused) {
  const std::string limits = Write("limits.csv", "from_km,to_km,limit_kmh\n0,10,80\n");
  // A copy in the test's directory, so the example in the source tree is not the file put at risk
  // as the output.
  const std::string second = Write("second.txt", ReadText(kExampleRun));
  for (const auto& [output, what] : {std::pair{second, "the recording"}, std::pair{limits, "the limits file"}}) {
    const std::string before = ReadText(output);
    const Result r = Run({"events", kExampleRun, second, "--limits", limits, "--output", output, "--format", "csv"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, output + ": the output would replace " + what + ".\n");
    // The unchanged content shows that the refusal comes before the output is opened for writing,
    // which would empty a file that is still to be read.
    EXPECT_EQ(ReadText(output), before);
  }
  const Result written = Run({"events", kExampleRun, "--output", Path("events.csv")});
  EXPECT_EQ(written.Status, 0) << written.Err;
  EXPECT_EQ(written.Out, "");
  EXPECT_TRUE(ReadText(Path("events.csv")).starts_with(kCsvHeader));
}

TEST_F(EventsCli, ThresholdsChangeWhatCounts) {
  const Result plain = Run({"events", kExampleRun});
  const Result longer = Run({"events", kExampleRun, "--stop-min", "100"});
  const Result deeper = Run({"events", kExampleRun, "--aux-fall", "2.5"});
  EXPECT_EQ(Count(plain.Out, ",stop,"), 8u);
  EXPECT_EQ(Count(longer.Out, ",stop,"), 4u);
  EXPECT_LT(Count(deeper.Out, ",aux_fall,"), Count(plain.Out, ",aux_fall,"));
  const Result margin = Run({"events", kExampleRun, "--limits", kExampleLimits, "--margin", "10"});
  const Result lasting = Run({"events", kExampleRun, "--limits", kExampleLimits, "--overspeed-min", "150"});
  const Result all = Run({"events", kExampleRun, "--limits", kExampleLimits});
  EXPECT_LT(Count(margin.Out, ",overspeed,"), Count(all.Out, ",overspeed,"));
  EXPECT_LT(Count(lasting.Out, ",overspeed,"), Count(all.Out, ",overspeed,"));
  const Result slow = Run({"events", kExampleRun, "--stop-speed", "0"});
  // The run does stand, with a highest speed of 0 in its first stop, yet a threshold of 0 finds
  // none: the speed has to be below the threshold, not equal to it.
  EXPECT_EQ(Count(slow.Out, ",stop,"), 0u);
}

TEST_F(EventsCli, ABadCommandLineExitsWithStatusTwo) {
  // Covers a missing recording, values out of range, an unknown format, text that is no number, a
  // kilometre that overflows and a fraction where whole seconds are needed.
  for (const auto& args : std::vector<std::vector<std::string>>{{"events"},
                                                                  {"events", kExampleRun, "--format", "xml"},
                                                                  {"events", kExampleRun, "--jobs", "0"},
                                                                  {"events", kExampleRun, "--stop-speed", "-1"},
                                                                  {"events", kExampleRun, "--aux-fall", "0"},
                                                                  {"events", kExampleRun, "--margin", "x"},
                                                                  {"events", kExampleRun, "--start-km", "1e39"},
                                                                  {"info", kExampleRun, "--stop-min", "1.5"}}) {
    const Result r = Run(args);
    EXPECT_EQ(r.Status, 2) << args.back();
    EXPECT_EQ(r.Out, "") << args.back();
    EXPECT_NE(r.Err.find("Usage:"), std::string::npos) << args.back();
  }
}

TEST_F(EventsCli, InfoGivesTheRunsStatistics) {
  const Result r = Run({"info", kExampleRun});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // Speeds with one decimal, the highest (119.98801) as the average.
  for (const char* part : {"\nhighest speed:    120.0 km/h\n", "\naverage speed:    86.6 km/h while moving\n",
                           "\nrunning time:     1:48:07\n", "\nstopped time:     0:11:52\n", "\nstops:            8\n",
                           " km/h while moving\n", "\nunder white:      ", "\nunder red:        ",
                           "\nunder yellow:     ", "\nunder green:      "}) {
    EXPECT_NE(r.Out.find(part), std::string::npos) << part << " in\n" << r.Out;
  }
  const Result fewer = Run({"info", kExampleRun, "--stop-min", "100"});
  // The same 100 s threshold leaves four stops in the events test as well, so both commands have
  // to apply it alike.
  EXPECT_NE(fewer.Out.find("\nstops:            4\n"), std::string::npos) << fewer.Out;
}

}  // namespace
}  // namespace lenta
