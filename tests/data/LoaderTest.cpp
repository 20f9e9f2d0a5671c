/*
 * Checks how recording lines become samples, on short texts worked out by hand and on one long
 * enough to fill several chunks. The first line only sets the starting second, and index 0 of a
 * run holds a zero sample; after that, a line is stored when its seconds value differs from that
 * of the line before, and its interval and two speeds extend the running distance. The texts go in
 * from memory, from a file or through a LineReader, and the results are compared with literal
 * values, with Step, or with another load of the same bytes. Failures are compared by message and
 * line, and the last tests follow a loaded run through InstallRun.
 */
#include "data/Loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/Arith.h"
#include "data/Error.h"
#include "data/LineReader.h"
#include "tests/data/TempDir.h"

namespace lenta {
namespace {

using testing::TempDir;

const char* const kWorkedExample =
    "0#10#30#14#0#0#0\n"
    "12.5#10#30#15#1#2#3.5\n"
    "12.5#10#30#15#1#2#3.5\n"
    "13#10#31#0#3#2#4\n"
    "13.5#10#31#1#5#1#4.25\n";

// The error a load throws; fails the test when it throws none.
Error LoadError(std::string_view bytes) {
  try {
    LoadRecordingBytes(bytes);
  } catch (const Error& e) {
    return e;
  }
  // ADD_FAILURE rather than FAIL, because FAIL returns from the function without a value and so
  // works only in void ones. The test goes on with the error below, whose message matches no
  // expected one.
  ADD_FAILURE() << "the load did not fail";
  return {ErrorKind::Limit, "(no error)"};
}

Error FileLoadError(const std::string& path) {
  try {
    LoadRecordingFile(path);
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "the load of " << path << " did not fail";
  return {ErrorKind::Limit, "(no error)"};
}

// One recording line at 10 m/s (36 km/h) with the given seconds value.
std::string LineAt(long long seconds, const char* speed = "10") {
  // Hours and minutes stay at 10 and 30, so the stored Minutes are 630 on each such line, and only
  // speed and seconds tell lines apart.
  return std::string(speed) + "#10#30#" + std::to_string(seconds) + "#0#0#0\n";
}

// The first value only sets the starting second, so n values give at most n - 1 stored samples
// besides the zero one.
std::string Recording(std::initializer_list<long long> seconds) {
  std::string bytes;
  for (long long s : seconds) bytes += LineAt(s);
  return bytes;
}

// The distance after one step of the integration, as the loader must form
// it: in extended precision, in this order, rounded to single at the end.
float Step(float running, float speed, float previousSpeed, int32_t dt) {
  // Speeds are in km/h, and dividing their sum by 7.2 gives their mean in m/s: from 0 to 36 in 1 s
  // is 36 / 7.2 = 5, times 1.2966 = 6.483. The cast keeps the sum and the product in Extended;
  // without it both would round to single before the division and the last bits could differ.
  return ToSingle((static_cast<Extended>(speed) + previousSpeed) * dt / 7.2L * 1.2966L + running);
}

TEST(Loader, WorkedExampleToTheLastBit) {
  const lenta::Run run = LoadRecordingBytes(kWorkedExample);
  ASSERT_EQ(run.SampleCount, 4);
  // The first distance is 45 * 1 / 7.2 * 1.2966 = 8.10375. From second 15 to second 0 the interval
  // is -15 + 60 = 45, so the next adds (46.8 + 45) * 45 / 7.2 * 1.2966, about 743.92, to reach
  // 752.028. Minutes are 10 * 60 + 30 = 630, then 631.
  const TSample expected[] = {
      {},
      {45.0f, 8.10375023f, 3.5f, 1, 2, 630, 15},
      {46.7999992f, 752.028015f, 4.0f, 3, 2, 631, 0},
      {48.5999985f, 769.207947f, 4.25f, 5, 1, 631, 1},
  };
  for (int i = 0; i < 4; ++i) {
    const TSample& s = run.Samples[i];
    EXPECT_EQ(s.Speed, expected[i].Speed) << "sample " << i;
    EXPECT_EQ(s.Distance, expected[i].Distance) << "sample " << i;
    EXPECT_EQ(s.AuxValue, expected[i].AuxValue) << "sample " << i;
    EXPECT_EQ(s.IndicationCode, expected[i].IndicationCode) << "sample " << i;
    EXPECT_EQ(s.StepValue, expected[i].StepValue) << "sample " << i;
    EXPECT_EQ(s.Minutes, expected[i].Minutes) << "sample " << i;
    EXPECT_EQ(s.Seconds, expected[i].Seconds) << "sample " << i;
  }
  // The loop above names the field that differs; this compares the samples as raw bytes, which
  // also tells 0 from -0, as == does not.
  EXPECT_EQ(std::memcmp(run.Samples.data(), expected, sizeof expected), 0);
  EXPECT_TRUE(run.DistancesNonDecreasing);
}

TEST(Loader, FileAndMemoryLoadTheSame) {
  TempDir dir;
  const lenta::Run fromFile = LoadRecordingFile(dir.Write("run.txt", kWorkedExample));
  const lenta::Run fromMemory = LoadRecordingBytes(kWorkedExample);
  ASSERT_EQ(fromFile.SampleCount, fromMemory.SampleCount);
  EXPECT_EQ(std::memcmp(fromFile.Samples.data(), fromMemory.Samples.data(), fromFile.Samples.size() * sizeof(TSample)), 0);
}

// A stream, whose size is not known, keeps its samples in chunks until its
// end: across the chunks' boundaries it loads as the same bytes in memory,
// the sample limit counts every chunk, and an error after a few chunks is
// the same error.
TEST(Loader, AStreamLoadsAsTheSameBytesInMemory) {
  constexpr int kLines = 150'000;  // more than two chunks of samples
  std::string bytes;
  // The seconds run 0 to 59 and around again, so each line after the first starts a new second
  // with an interval of 1, and 150000 lines give 149999 stored samples plus the zero one.
  for (int i = 0; i < kLines; ++i) bytes += LineAt(i % 60, i % 3 == 0 ? "10" : "12.5");
  // The size of 0 tells the load that the length is unknown, which sends it through the chunks
  // instead of storage sized beforehand.
  auto fromStream = [&](std::string_view input, int32_t maxSamples) {
    LineReader reader(input, 4096);
    return LoadRecording(reader, 0, maxSamples);
  };
  const lenta::Run memory = LoadRecordingBytes(bytes);
  const lenta::Run stream = fromStream(bytes, MaxSamples());
  ASSERT_EQ(stream.SampleCount, kLines);
  ASSERT_EQ(memory.SampleCount, kLines);
  EXPECT_EQ(std::memcmp(stream.Samples.data(), memory.Samples.data(), memory.Samples.size() * sizeof(TSample)), 0);
  EXPECT_EQ(stream.DistancesNonDecreasing, memory.DistancesNonDecreasing);

  // The limit leaves out the zero sample: 149999 stored samples just fit a limit of 149999, and
  // with 149998 the load fails on the last line, 150000.
  EXPECT_EQ(fromStream(bytes, kLines - 1).SampleCount, kLines);
  try {
    fromStream(bytes, kLines - 2);
    FAIL() << "the limit was passed";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), ("The recording holds more than " + std::to_string(kLines - 2) + " samples").c_str());
    EXPECT_EQ(e.Line(), kLines);
  }
  try {
    fromStream(bytes + "\n", MaxSamples());
    FAIL() << "a blank last line was read";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    EXPECT_EQ(e.Line(), kLines + 1);
  }
}

TEST(Loader, NoSampleFromOneLineOrRepeatsOfTheFirstSecond) {
  // The third text has different speeds and times of day but second 14 on each line, so no line
  // starts a new second and only the zero sample remains.
  for (const char* bytes : {"0#10#30#14#0#0#0", "0#10#30#14#0#0#0\n", "1#1#1#14#1#1#1\n5#1#1#14#1#1#1\n7#2#2#14#2#2#2\n"}) {
    const lenta::Run run = LoadRecordingBytes(bytes);
    EXPECT_EQ(run.SampleCount, 1) << bytes;
    EXPECT_TRUE(run.DistancesNonDecreasing);
  }
}

// Any change of the seconds value stores a line, also a step back: the closing 15 follows a 16 and
// becomes a sample of its own.
TEST(Loader, StoresOnlyLinesThatStartANewSecond) {
  const lenta::Run run = LoadRecordingBytes(Recording({14, 15, 15, 15, 16, 16, 15}));
  ASSERT_EQ(run.SampleCount, 4);
  EXPECT_EQ(run.Samples[1].Seconds, 15);
  EXPECT_EQ(run.Samples[2].Seconds, 16);
  EXPECT_EQ(run.Samples[3].Seconds, 15);
}

// The first of the seconds is the starting second and has no interval, so `seconds` is one longer
// than `intervals`.
struct IntervalCase {
  std::vector<long long> seconds;
  std::vector<int32_t> intervals;  // one per stored sample
};

class Intervals : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(Intervals, ComeFromTheSecondsValuesWithOneAddedMinute) {
  const IntervalCase& c = GetParam();
  std::string bytes;
  for (long long s : c.seconds) bytes += LineAt(s);
  const lenta::Run run = LoadRecordingBytes(bytes);
  ASSERT_EQ(run.SampleCount, static_cast<int32_t>(c.intervals.size()) + 1);
  float running = 0;
  float previousSpeed = 0;
  bool nonDecreasing = true;
  for (std::size_t i = 0; i < c.intervals.size(); ++i) {
    const TSample& s = run.Samples[i + 1];
    EXPECT_EQ(s.Speed, 36.0f);
    // The distance is formed again from the listed interval alone, starting from rest at 0, so a
    // wrong interval in the loader shows up as a wrong distance.
    const float next = Step(running, s.Speed, previousSpeed, c.intervals[i]);
    // An interval of 0 repeats the distance and still counts as non-decreasing; only a negative
    // interval, such as -30, makes the distance fall.
    nonDecreasing = nonDecreasing && next >= running;
    running = next;
    previousSpeed = s.Speed;
    EXPECT_EQ(s.Distance, running) << "sample " << i + 1;
    // The sample keeps just the low 16 bits of the seconds, so 65551 is stored as 15.
    EXPECT_EQ(s.Seconds, Low16(c.seconds[i + 1]));
  }
  EXPECT_EQ(run.DistancesNonDecreasing, nonDecreasing);
}

// A negative difference gets 60 added once, and no more: 0 after 59 gives 1, but 10 after 100
// gives -90 + 60 = -30. The step from 15 to 65551 shows that the full values are compared, as
// their low 16 bits are equal. Differences wrap at 32 bits: -2147483648 after 2147483647 gives 1,
// and the reverse gives -1, which becomes 59.
INSTANTIATE_TEST_SUITE_P(Table, Intervals,
                         ::testing::Values(IntervalCase{{57, 58, 59, 0, 1}, {1, 1, 1, 1}},
                                           IntervalCase{{100, 10}, {-30}},
                                           IntervalCase{{5, 100, 10}, {95, -30}},
                                           IntervalCase{{0, 70, 10}, {70, 0}},
                                           IntervalCase{{14, 15, 65551}, {1, 65536}},
                                           IntervalCase{{0, 2147483647, -2147483648LL}, {2147483647, 1}},
                                           IntervalCase{{0, -2147483648LL, 2147483647}, {-2147483648LL + 60, -1 + 60}}));

TEST(Loader, MinutesPlayNoPartInTheInterval) {
  const lenta::Run run = LoadRecordingBytes("0#10#30#10#0#0#0\n10#10#30#10#0#0#0\n10#10#31#20#0#0#0\n");
  ASSERT_EQ(run.SampleCount, 2);
  // From 10:30:10 to 10:31:20 the clock moves 70 s, yet the interval is 20 - 10 = 10.
  EXPECT_EQ(run.Samples[1].Distance, Step(0, 36.0f, 0, 10));
  EXPECT_EQ(run.Samples[1].Minutes, 631);
}

TEST(Loader, SixteenBitFieldsKeepTheirLowBits) {
  // The minutes are 1166 * 60 + 40 = 70000, and 70000 - 65536 = 4464, the same as for the step
  // value; -1 becomes 65535.
  const lenta::Run run = LoadRecordingBytes("0#0#0#0#0#0#0\n1#1166#40#1#-1#70000#0\n");
  ASSERT_EQ(run.SampleCount, 2);
  EXPECT_EQ(run.Samples[1].IndicationCode, 65535);
  EXPECT_EQ(run.Samples[1].StepValue, 4464);
  EXPECT_EQ(run.Samples[1].Minutes, 4464);
}

TEST(Loader, LineRulesOfTheFile) {
  const lenta::Run plain = LoadRecordingBytes(kWorkedExample);
  // The worked example ends with a line end, so the mark stands at the start of a line, where it
  // ends the file. Were the text after it read, the garbage would fail the load. The first line's
  // speed enters no sample, which is why the byte-order mark changes nothing.
  const std::string variants[] = {
      std::string("\xEF\xBB\xBF") + kWorkedExample,       // a byte-order mark spoils only the first speed
      std::string(kWorkedExample) + "\x1A",               // an end-of-file mark after the last line end
      std::string(kWorkedExample) + "\x1A" "garbage\n\n",
  };
  for (const std::string& bytes : variants) {
    const lenta::Run run = LoadRecordingBytes(bytes);
    ASSERT_EQ(run.SampleCount, plain.SampleCount);
    EXPECT_EQ(std::memcmp(run.Samples.data(), plain.Samples.data(), plain.Samples.size() * sizeof(TSample)), 0);
  }
  // Lines ended by carriage returns alone make one line: no sample.
  EXPECT_EQ(LoadRecordingBytes("0#10#30#14#0#0#0\r12.5#10#30#15#1#2#3.5\r13#10#31#0#3#2#4\r").SampleCount, 1);
}

// `line` counts from 1 and includes lines that would have been skipped.
struct FailureCase {
  const char* bytes;
  const char* message;
  long long line;
};

class LoadFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LoadFailures, NameTheMessageAndTheLine) {
  const Error e = LoadError(GetParam().bytes);
  EXPECT_STREQ(e.what(), GetParam().message);
  EXPECT_EQ(e.Line(), GetParam().line);
}

// An empty input fails as a blank first line does, since the starting second must be read. The
// overflows arise at different steps: 3e38 m/s is a valid single but not when multiplied by 3.6;
// 3e37 m/s is valid in km/h too, 1.08e38, but 58 s at that speed puts the distance near 2e39,
// beyond the largest single of about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadFailures,
    ::testing::Values(FailureCase{"", "'' is not a valid integer value", 1},
                      FailureCase{"\n", "'' is not a valid integer value", 1},
                      FailureCase{"0#10#x#14#0#0#0\n12.5#10#30#15#1#2#3.5\n", "'x' is not a valid integer value", 1},
                      FailureCase{"0#10#30#14#0#0#0\n12.5#10#30#15#1#2#3.5\n\n", "'' is not a valid integer value", 3},
                      FailureCase{"0#10#30#14#0#0#0\n\n12.5#10#30#15#1#2#3.5\n", "'' is not a valid integer value", 2},
                      FailureCase{"0#10#30#14#0#0#0\n12.5#10#30#15 #1#2#3.5\n", "'15 ' is not a valid integer value", 2},
                      // The speed in km/h beyond the single range.
                      FailureCase{"0#0#0#0#0#0#0\n1#0#0#1#0#0#0\n3e38#0#0#2#0#0#0\n", "Floating point overflow", 3},
                      // The running distance beyond the single range.
                      FailureCase{"0#0#0#0#0#0#0\n3e37#0#0#1#0#0#0\n3e37#0#0#59#0#0#0\n", "Floating point overflow", 3},
                      // A skipped line must still read.
                      FailureCase{"0#0#0#0#0#0#0\n1e39#0#0#0#0#0#0\n", "Floating point overflow", 2}));

TEST(Loader, TheSampleLimitFailsWithAClearMessage) {
  const std::string four = Recording({0, 1, 2, 3, 4});
  EXPECT_EQ(LoadRecordingBytes(four, 4).SampleCount, 5);
  try {
    LoadRecordingBytes(four, 3);
    FAIL() << "a fourth sample was stored";
  } catch (const Error& e) {
    EXPECT_EQ(e.Kind(), ErrorKind::Limit);
    EXPECT_STREQ(e.what(), "The recording holds more than 3 samples");
    EXPECT_EQ(e.Line(), 5);
  }
  // Skipped lines do not count.
  EXPECT_EQ(LoadRecordingBytes(Recording({0, 1, 1, 1, 2, 2, 3}), 3).SampleCount, 4);
}

TEST(Loader, OpenErrorsMapToTheInputOutputMessages) {
  TempDir dir;
  const std::string file = dir.Write("run.txt", kWorkedExample);
  struct Case {
    std::string path;
    const char* message;
    int code;
  };
  // A path that leads through a regular file counts as not found, like a missing folder. The name
  // of 300 bytes is over the 255 that common file systems allow.
  const Case cases[] = {
      {(dir.Path() / "missing.txt").string(), "File not found", 2},
      {(dir.Path() / "no-such-folder" / "run.txt").string(), "File not found", 2},
      {file + "/run.txt", "File not found", 2},
      {dir.Path().string(), "File access denied", 5},
      {"", "Invalid filename", 3},
      {(dir.Path() / std::string(300, 'n')).string(), "Invalid filename", 3},
  };
  for (const Case& c : cases) {
    const Error e = FileLoadError(c.path);
    EXPECT_EQ(e.Kind(), ErrorKind::InOut) << c.path;
    EXPECT_STREQ(e.what(), c.message) << c.path;
    EXPECT_EQ(e.Code(), c.code) << c.path;
    EXPECT_EQ(e.Line(), 0) << c.path;
  }
}

TEST(Loader, AFailedLoadLeavesTheSharedRunAsItWas) {
  TempDir dir;
  std::shared_ptr<const lenta::Run> run =
      InstallRun(LoadRecordingFile(dir.Write("long.txt", Recording({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}))));
  ASSERT_EQ(run->SampleCount, 11);
  // A copy, since comparing the run with itself later would not show a change made in place.
  const std::vector<TSample> before = run->Samples;

  // The new file's first lines are good; its fourth line is not.
  const std::string bad = dir.Write("bad.txt", Recording({0, 1, 2}) + "1#1#1#x#1#1#1\n");
  try {
    // The load throws before InstallRun is called and before `run` is assigned, so the old pointer
    // stays. The failing file has good lines ahead of the bad one, so samples written early into
    // the installed run would show below.
    run = InstallRun(LoadRecordingFile(bad));
    FAIL() << "the load did not fail";
  } catch (const Error& e) {
    EXPECT_EQ(e.Line(), 4);
  }
  EXPECT_EQ(run->SampleCount, 11);
  ASSERT_EQ(run->Samples.size(), before.size());
  EXPECT_EQ(std::memcmp(run->Samples.data(), before.data(), before.size() * sizeof(TSample)), 0);
}

TEST(Loader, InstallRunSharesTheRunWithItsSummary) {
  const lenta::Run loaded = LoadRecordingBytes(kWorkedExample);
  EXPECT_EQ(loaded.SampleCount, 4);
  // A load leaves the block summary empty; InstallRun is what fills it, as the check of Covers
  // below shows.
  EXPECT_TRUE(loaded.Blocks.Blocks.empty());
  const std::shared_ptr<const lenta::Run> run = InstallRun(LoadRecordingBytes(kWorkedExample));
  EXPECT_EQ(run->SampleCount, 4);
  EXPECT_EQ(run->LastDistance(), 769.207947f);
  EXPECT_EQ(run->Samples[0].Distance, 0.0f);
  EXPECT_EQ(run->Samples[0].Speed, 0.0f);
  EXPECT_TRUE(run->Blocks.Covers(run->Samples));
  EXPECT_EQ(run->Blocks.Blocks.size(), 1u);

  // The step from 100 to 10 has an interval of -30, so the distance falls, and the installed run
  // must still say so.
  EXPECT_FALSE(InstallRun(LoadRecordingBytes(Recording({0, 100, 10})))->DistancesNonDecreasing);
  const std::shared_ptr<const lenta::Run> none = InstallRun(LoadRecordingBytes("0#10#30#14#0#0#0\n"));
  EXPECT_EQ(none->SampleCount, 1);
  // With no line stored, the last distance is that of the zero sample, so a caller needs no
  // separate case for such a run.
  EXPECT_EQ(none->LastDistance(), 0.0f);
  EXPECT_TRUE(none->DistancesNonDecreasing);
}

}  // namespace
}  // namespace lenta
