/*
 * Checks the path of a calibration from text to table, and from there to distances in a run or
 * back to text. Parsing needs no run, so faults of form are tested on the text alone; faults of
 * place need SmallRun, whose four samples give the numbers expected below. Cases stand in tables
 * that one loop walks, and each refusal is caught as an Error so that its id can be compared along
 * with its line, message or subject. The last two tests start from a table, one built by hand and
 * one turned into distances.
 */
#include "analysis/CalibrationFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunFixture.h"
#include "data/Error.h"

namespace lenta {
namespace {

using test::RunOf;

// Four samples 500 m apart from 23:59:58, so that the clock passes midnight.
Run SmallRun() {
  // Each group is distance, speed, hour, minute and second. The places in a file count these
  // samples from 1, so sample 3 is the one at 1000 m and sample 0 is outside the run.
  return RunOf({{0, 36, 23, 59, 58}, {500, 36, 23, 59, 59}, {1000, 36, 0, 0, 0}, {1500, 36, 0, 0, 1}});
}

// The same two points are written in each form. Line ends with a carriage return, blanks around a
// number, empty lines and a row holding only the separator must not change the result or add an
// entry.
TEST(CalibrationFile, ReadsEachKindOfPlaceAndResolvesItInTheRun) {
  const lenta::Run run = SmallRun();
  const struct {
    const char* text;
    PlaceKind kind;
    Extended metres;  // of the first point
  } table[] = {
      {"sample,km\n3,12.5\n4,13\n", PlaceKind::Sample, 1000},
      {"time,km\n00:00:00,12.5\n00:00:01,13\n", PlaceKind::Time, 1000},
      // 23:59:59 is the second sample, before midnight.
      {"time,km\n23:59:59,12\n00:00:01,13\n", PlaceKind::Time, 500},
      {"distance_m,km\n1000,12.5\r\n1500.0, 13 \n\n", PlaceKind::Distance, 1000},
      // A spreadsheet's form: a byte order mark, ';' and decimal commas.
      {"\xEF\xBB\xBF" "distance_m;km\n1000;12,5\n1500;13\n;\n", PlaceKind::Distance, 1000},
  };
  for (const auto& c : table) {
    const CalibrationTable file = ParseCalibration(c.text);
    EXPECT_EQ(file.Kind, c.kind) << c.text;
    // Fatal, unlike the checks around it, because points[1] is read below and must exist.
    ASSERT_EQ(file.Entries.size(), 2u) << c.text;
    const std::vector<CalibrationPoint> points = ResolvePlaces(file, run);
    EXPECT_EQ(points[0].Metres, c.metres) << c.text;
    // The second place of every row is the run's last sample, whether written as sample 4,
    // 00:00:01 or 1500 m.
    EXPECT_EQ(points[1].Metres, 1500) << c.text;
    EXPECT_EQ(points[1].Km, 13) << c.text;
    EXPECT_EQ(points[0].Line, 2) << c.text;
  }
}

TEST(CalibrationFile, IsWrittenBackAsItWasRead) {
  for (const std::string text : {"sample,km\n3,12.5\n40,-1.25\n", "time,km\n09:05:07,100\n23:59:59,99.999\n",
                                 "distance_m,km\n0,0\n1234.5,1.2345\n",
                                 "\xEF\xBB\xBF" "distance_m;km\n0,5;10,125\n7;-3\n"}) {
    // The writer is given only the parsed table, so the byte order mark, the separator and the
    // decimal comma have to be kept there for the text to come back byte for byte.
    EXPECT_EQ(CalibrationText(ParseCalibration(text)), text);
  }
}

TEST(CalibrationFile, RefusesABadFileNamingTheLine) {
  const struct {
    const char* text;
    MessageId id;
    int64_t line;
  } table[] = {
      {"", MessageId::CalibrationHeaderMissing, 1},
      {"place,km\n1,2\n", MessageId::CalibrationHeaderWrong, 1},
      {"sample,km\n1,2\n3\n", MessageId::CalibrationTwoFields, 3},
      {"sample,km\n1,2,3\n", MessageId::CalibrationTwoFields, 2},
      {"sample,km\n\n-1,2\n", MessageId::CalibrationNotAPlace, 3},
      {"sample,km\n1.5,2\n", MessageId::CalibrationNotAPlace, 2},
      {"time,km\n25:00:00,2\n", MessageId::CalibrationNotAPlace, 2},
      {"time,km\n10:00,2\n", MessageId::CalibrationNotAPlace, 2},
      {"distance_m,km\n12,5,2\n", MessageId::CalibrationTwoFields, 2},
      {"distance_m,km\n100,km\n", MessageId::CalibrationNotAKilometre, 2},
  };
  for (const auto& c : table) {
    try {
      ParseCalibration(c.text);
      // Reached only if nothing was thrown. It does not end the test, so the remaining rows still
      // run.
      ADD_FAILURE() << c.text;
    } catch (const Error& e) {
      EXPECT_EQ(e.Id(), c.id) << c.text << ": " << e.Message();
      EXPECT_EQ(e.Line(), c.line) << c.text;
    }
  }
}

TEST(CalibrationFile, RefusesAPlaceOutsideTheRunOrPointsInConflictByTheirLine) {
  const lenta::Run run = SmallRun();
  const struct {
    const char* text;
    MessageId id;
    int64_t line;
  } table[] = {
      {"sample,km\n1,0\n5,1\n", MessageId::CalibrationOutsideRun, 3},
      {"sample,km\n0,0\n", MessageId::CalibrationOutsideRun, 2},
      {"distance_m,km\n0,0\n1500.5,1\n", MessageId::CalibrationOutsideRun, 3},
      {"distance_m,km\n-0.5,0\n", MessageId::CalibrationOutsideRun, 2},
      // No sample at or after 00:00:02 before the run ends.
      {"time,km\n00:00:02,0\n", MessageId::CalibrationOutsideRun, 2},
      {"sample,km\n2,1\n3,2\n2,3\n", MessageId::CalibrationPointTwice, 4},
      {"time,km\n23:59:59,1\n00:00:00,2\n00:00:01,1.5\n", MessageId::CalibrationOutOfOrder, 4},
      {"sample,km\n", MessageId::CalibrationEmpty, 0},
      // The file's own faults before what the run reaches: the same place
      // twice, and distances against their kilometres, though outside it.
      {"time,km\n12:00:00,1\n00:00:00,2\n12:00:00,3\n", MessageId::CalibrationPointTwice, 4},
      {"sample,km\n9,1\n9,2\n", MessageId::CalibrationPointTwice, 3},
      {"distance_m,km\n5000,2\n100,1\n200,0\n", MessageId::CalibrationOutOfOrder, 4},
  };
  for (const auto& c : table) {
    try {
      CalibrationOf(ParseCalibration(c.text), run, true);
      ADD_FAILURE() << c.text;
    } catch (const Error& e) {
      EXPECT_EQ(e.Id(), c.id) << c.text << ": " << e.Message();
      // A table with a header and no entries has no line to name, so 0 is expected there.
      EXPECT_EQ(e.Line(), c.line) << c.text;
    }
  }
}

// An empty name gives "the run" and any other "the run of" that name. What the run reaches is told
// in the unit of the place: sample numbers, clock times or metres.
TEST(CalibrationFile, APlaceOutsideTheRunIsToldWithTheRunAndWhatItReaches) {
  const lenta::Run small = SmallRun();
  // Round distances, which the shortest text would write with an exponent.
  const lenta::Run far = RunOf({{0, 36, 10, 0, 0}, {100000, 36, 10, 1, 0}});
  const struct {
    const lenta::Run* run;
    const char* text;
    const char* name;
    std::string message;
  } table[] = {
      {&small, "sample,km\n1,0\n5,1\n", "",
       "the calibration's sample 5 lies outside the run, which has samples 1 to 4"},
      {&small, "time,km\n00:00:02,0\n", "other.txt",
       "the calibration's time 00:00:02 lies outside the run of other.txt, which runs from 23:59:58 to 00:00:01"},
      {&small, "distance_m,km\n1500.5,1\n", "other.txt",
       "the calibration's distance 1500.5 m lies outside the run of other.txt, which reaches from 0 m to 1500 m"},
      {&far, "distance_m,km\n900000,1\n", "",
       "the calibration's distance 900000 m lies outside the run, which reaches from 0 m to 100000 m"},
      {&far, "distance_m,km\n-2e-05,1\n", "",
       "the calibration's distance -0.00002 m lies outside the run, which reaches from 0 m to 100000 m"},
  };
  for (const auto& c : table) {
    try {
      ResolvePlaces(ParseCalibration(c.text), *c.run, c.name);
      ADD_FAILURE() << c.text;
    } catch (const Error& e) {
      // The whole sentence is compared, so a distance written as 9e+05 or -2e-05 would fail here.
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.Id(), MessageId::CalibrationOutsideRun);
    }
  }
}

TEST(CalibrationFile, ATableOfMixedPlacesGivenOtherwiseIsCheckedKindByKind) {
  const lenta::Run run = SmallRun();
  CalibrationTable table;
  // The table says Sample although one entry is a Time; the distances expected below hold only if
  // each entry's own kind decides how it is resolved.
  table.Kind = PlaceKind::Sample;
  // The second value is the sample number and the third the second of the day, so the 1 means
  // sample 1 here and 00:00:01 in the next entry.
  CalibrationEntry sample{PlaceKind::Sample, 1, 0, 0, 10, 0};
  CalibrationEntry time{PlaceKind::Time, 0, 1, 0, 11.5, 0};  // 00:00:01, the fourth sample
  table.Entries = {sample, time};
  const std::vector<CalibrationPoint> points = ResolvePlaces(table, run);
  EXPECT_EQ(points[0].Metres, 0);
  EXPECT_EQ(points[1].Metres, 1500);
  // The same time twice, named by its number as the table has no lines.
  table.Entries.push_back(time);
  try {
    ResolvePlaces(table, run);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.Id(), MessageId::CalibrationPointTwice);
    // Entries are numbered from 1, and the later of the two equal times is the third.
    EXPECT_EQ(e.Subject(), "3");
  }
}

TEST(CalibrationFile, PlacesBecomeTheirDistances) {
  const lenta::Run run = SmallRun();
  const CalibrationTable distances = AsDistances(ParseCalibration("sample,km\n2,1\n4,2\n"), run);
  // Samples 2 and 4 lie at 500 m and 1500 m. The header changes with the kind, while the
  // kilometres stay as they were.
  EXPECT_EQ(CalibrationText(distances), "distance_m,km\n500,1\n1500,2\n");
}

}  // namespace
}  // namespace lenta
