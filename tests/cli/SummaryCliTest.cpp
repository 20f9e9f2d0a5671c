// lenta-cli summary, run as a user runs it: a row of figures for each run,
// in the order of the files, and a line on standard error for each that
// fails; and the gaps that events and summary show.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/Sha256.h"
#include "examples/RunGenerator.h"
#include "tests/cli/RunCli.h"
#include "tests/data/TempDir.h"

namespace lenta {
namespace {

const std::string kExampleRun = std::string(LENTA_SOURCE_DIR) + "/examples/run.txt";
const std::string kExampleLimits = std::string(LENTA_SOURCE_DIR) + "/examples/limits.csv";

using Result = testing::CliResult;
using testing::ReadText;

class SummaryCli : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) const { return dir_.Write(name, bytes); }
  std::string Path(const std::string& name) const { return (dir_.Path() / name).string(); }
  Result Run(const std::vector<std::string>& args) const { return testing::RunCli(dir_.Path(), args); }

  testing::TempDir dir_;
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// The CSV rows as maps from the header's names to the fields (the test's
// file names hold no comma).
std::vector<std::map<std::string, std::string>> Rows(const std::string& csv) {
  const std::vector<std::string> lines = Split(csv, '\n');
  std::vector<std::map<std::string, std::string>> rows;
  if (lines.empty()) return rows;
  const std::vector<std::string> names = Split(lines[0], ',');
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields = Split(lines[i], ',');
    fields.resize(names.size());
    auto& row = rows.emplace_back();
    for (size_t k = 0; k < names.size(); ++k) row[names[k]] = fields[k];
  }
  return rows;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(SummaryCli, ARowForEachRunWithTheFiguresOfInfoAndTheCountsOfEvents) {
  const Result r = Run({"summary", kExampleRun, "--limits", kExampleLimits});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  const auto rows = Rows(r.Out);
  ASSERT_EQ(rows.size(), 1u);
  const auto& row = rows[0];
  EXPECT_EQ(row.at("recording"), kExampleRun);
  EXPECT_EQ(row.at("sha256"), Sha256Hex(ReadText(kExampleRun)));
  // The figures info prints for the example: 1:48:07 running, 0:11:52
  // stopped, 8 stops, 120.0 km/h at most, 86.6 km/h while moving.
  const std::map<std::string, std::string> expected = {
      {"first_time", "09:47:13"},  {"last_time", "11:47:12"},          {"running_s", "6487"},
      {"stopped_s", "712"},        {"highest_speed_kmh", "119.98801"}, {"stop_events", "8"},
      {"gap_events", "0"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(row.at(name), value) << name;
  EXPECT_TRUE(row.at("average_moving_kmh").starts_with("86.59")) << row.at("average_moving_kmh");
  // Each count is the number of rows of that kind that events lists.
  const Result events = Run({"events", kExampleRun, "--limits", kExampleLimits});
  ASSERT_EQ(events.Status, 0) << events.Err;
  for (const char* kind : {"stop", "red", "indication", "aux_fall", "overspeed", "gap"}) {
    EXPECT_EQ(row.at(std::string(kind) + "_events"), std::to_string(Count(events.Out, "," + std::string(kind) + ",")))
        << kind;
  }
  EXPECT_NE(row.at("overspeed_events"), "0");
}

TEST_F(SummaryCli, FailedFilesAreReportedInTheOrderOfTheFilesWhateverTheJobs) {
  std::vector<std::string> args = {"summary"};
  for (int i = 0; i < 16; ++i) {
    const std::string name = "run" + std::to_string(i) + ".txt";
    if (i == 4) {
      args.push_back(Path("missing.txt"));
    } else if (i % 5 == 2) {
      args.push_back(Write(name, "0#10#30#14#0#0#0\n1#10#30#15#x#0#0\n"));
    } else {
      example::RunGenerator generator(static_cast<uint64_t>(i));
      std::string text;
      while (generator.Elapsed() < 600 || !generator.SecondDone()) generator.AppendLine(text);
      args.push_back(Write(name, text));
    }
  }
  std::vector<std::string> one = args, many = args;
  one.insert(one.end(), {"--jobs", "1"});
  many.insert(many.end(), {"--jobs", "8", "--format", "jsonl"});
  const Result first = Run(one);
  EXPECT_EQ(first.Status, 1);
  const auto rows = Rows(first.Out);
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0].at("recording"), Path("run0.txt"));
  EXPECT_EQ(rows[2].at("recording"), Path("run3.txt"));
  EXPECT_EQ(rows[2].at("sha256"), Sha256Hex(ReadText(Path("run3.txt"))));
  EXPECT_EQ(first.Err, Path("run2.txt") + ":2: 'x' is not a valid integer value.\n" + Path("missing.txt") +
                           ": File not found.\n" + Path("run7.txt") + ":2: 'x' is not a valid integer value.\n" +
                           Path("run12.txt") + ":2: 'x' is not a valid integer value.\n");
  for (int repeat = 0; repeat < 3; ++repeat) {
    const Result again = Run(many);
    EXPECT_EQ(again.Status, 1);
    EXPECT_EQ(again.Err, first.Err);
    const std::vector<std::string> lines = Split(again.Out, '\n');
    ASSERT_EQ(lines.size(), rows.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_TRUE(lines[i].starts_with("{\"recording\":\"" + rows[i].at("recording") + "\",\"sha256\":\"" +
                                       rows[i].at("sha256") + "\",\"first_time\":\"" + rows[i].at("first_time")))
          << lines[i];
    }
  }
}

// 20 s at 36 km/h, the recorder paused for 5 minutes, 20 s more: the gap
// is listed and counted, and the distance over it stays one step. The first
// line is the origin record, and the second, in its second, makes no sample.
TEST_F(SummaryCli, APauseOfTheRecorderIsAGap) {
  std::string text = "10#8#0#0#3#0#0\n";
  for (int k = 0; k < 40; ++k) {
    const int at = k < 20 ? k : k + 300;
    text += "10#8#" + std::to_string(at / 60) + "#" + std::to_string(at % 60) + "#3#0#0\n";
  }
  const std::string run = Write("paused.txt", text);
  const Result events = Run({"events", run});
  ASSERT_EQ(events.Status, 0) << events.Err;
  const std::vector<std::string> lines = Split(events.Out, '\n');
  ASSERT_EQ(lines.size(), 2u) << events.Out;
  // The gap runs from the sample of 08:00:19 to that of 08:05:20, at their
  // distances as export writes them.
  const std::vector<std::string> samples = Split(Run({"export", run}).Out, '\n');
  ASSERT_EQ(samples.size(), 40u);
  const std::string before = Split(samples[19], ',')[3], after = Split(samples[20], ',')[3];
  EXPECT_TRUE(lines[1].starts_with(run + ",gap,08:00:19,08:05:20,301,")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with("," + before + "," + after + ",36,,")) << lines[1];
  const Result json = Run({"events", run, "--format", "jsonl"});
  EXPECT_NE(json.Out.find("\"kind\":\"gap\",\"start_time\":\"08:00:19\",\"end_time\":\"08:05:20\",\"duration_s\":301"),
            std::string::npos)
      << json.Out;
  const Result longer = Run({"events", run, "--gap-min", "301"});
  EXPECT_EQ(Split(longer.Out, '\n').size(), 1u) << longer.Out;
  const Result shorter = Run({"events", run, "--gap-min", "0"});
  EXPECT_EQ(Count(shorter.Out, ",gap,"), 38u);

  const Result summary = Run({"summary", run});
  ASSERT_EQ(summary.Status, 0) << summary.Err;
  const auto rows = Rows(summary.Out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("gap_events"), "1");
  EXPECT_EQ(rows[0].at("samples"), "39");
  EXPECT_EQ(rows[0].at("running_s"), "338");
  EXPECT_EQ(Rows(Run({"summary", run, "--gap-min", "400"}).Out)[0].at("gap_events"), "0");
}

}  // namespace
}  // namespace lenta
