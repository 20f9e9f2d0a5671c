/*
 * Checks how an analyst's review is stored as JSON and tied to its recording and its events. One
 * filled review is the base of most tests: it is written, read back and compared, or its text is
 * changed in one place and must be refused with a message and a line. Further tests check a loaded
 * review against a recording's hash, against the stretch a run covers, and against the events
 * found in the samples. There, verdicts hang on an event's kind and sample range, so changed
 * thresholds can leave them without an event.
 */
#include "export/ReviewFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/analysis/EventFixture.h"
#include "data/Error.h"
#include "data/Sha256.h"

namespace lenta {
namespace {

namespace fs = std::filesystem;
using testing::At;
using testing::Hms;
using testing::RunBuilder;

// Fills nearly every part of a review, with values that are hard to store: quotes, a line break
// and a tab, Cyrillic and an emoji, and fractions such as 1/3 and 1/7 that have no finite binary
// form. MarkerB stays unset. Later tests look up pieces of the resulting JSON by their text, so a
// change here can break their searches.
Review FullReview() {
  Review r;
  r.RecordingName = "RUN.txt";
  r.RecordingSha256 = Sha256Hex("recording");
  r.View = {50, "123.4", false, true};
  r.LimitsFile = "/data/limits \"main\".csv";
  r.Thresholds.StopSpeed = 0.1;
  r.Thresholds.StopMinSeconds = 30;
  r.Thresholds.AuxFall = 1.0 / 3;
  // The last number, 7, has no key of its own in the file, so the tests do not look for it after
  // loading.
  r.Calibration = {{0, 100}, {1234.5678L, 1.0L / 3, 7}};
  r.MarkerA = 1.0L / 7;
  // Added out of order on purpose of the check below: after loading, the remark at 10 comes before
  // the one at 5000.
  r.AddRemark({5000, "стрелка №2, \"жёлтый\"\nвторая строка"});
  r.AddRemark({10, "tab\there"});
  r.SetVerdict({EventKind::Stop, 5, 20}, Verdict::Confirmed);
  r.SetComment({EventKind::Red, 3, 4}, "проезд 😀");
  r.SetVerdict({EventKind::Gap, 5, 6}, Verdict::Dismissed);
  return r;
}

// Equal text alone would not prove much: a writer that rounds would write the rounded value the
// same way again. Hence the fields are compared as well, with == and no tolerance.
TEST(ReviewFileTest, LoadThenSaveGivesTheSameBytes) {
  const std::string json = ReviewToJson(FullReview());
  const Review back = ReviewFromJson(json);
  EXPECT_EQ(ReviewToJson(back), json);
  // The values themselves come back, long doubles to the last bit.
  EXPECT_EQ(back.Calibration.at(1).Metres, 1234.5678L);
  EXPECT_EQ(back.Calibration.at(1).Km, 1.0L / 3);
  EXPECT_EQ(back.MarkerA, 1.0L / 7);
  // A marker that was not set comes back as not set, not as 0.
  EXPECT_FALSE(back.MarkerB);
  EXPECT_EQ(back.Thresholds.AuxFall, 1.0 / 3);
  ASSERT_EQ(back.Remarks.size(), 2u);
  EXPECT_EQ(back.Remarks[0].Text, "tab\there");
  EXPECT_EQ(back.Remarks[1].Text, "стрелка №2, \"жёлтый\"\nвторая строка");
  EXPECT_EQ(back.View.StartKm, "123.4");
  EXPECT_FALSE(back.View.CountUp);
  EXPECT_EQ(back.VerdictOf({EventKind::Stop, 5, 20}), Verdict::Confirmed);
  EXPECT_EQ(back.CommentOf({EventKind::Red, 3, 4}), "проезд 😀");
  EXPECT_EQ(back.LimitsFile, "/data/limits \"main\".csv");
  // And an empty review too.
  Review none;
  none.RecordingSha256 = Sha256Hex("");
  const std::string empty = ReviewToJson(none);
  EXPECT_EQ(ReviewToJson(ReviewFromJson(empty)), empty);
}

// The file's own form, which other tools and older reviews rely on: the
// keys in their order, an object's members a line each, an item of a list
// on one line.
TEST(ReviewFileTest, WritesTheFileInItsFixedForm) {
  Review r;
  r.RecordingName = "RUN.txt";
  // A made-up hash of the right length, so that the expected text can be written out in full.
  r.RecordingSha256 = std::string(64, 'a');
  r.LimitsFile = "limits.csv";
  r.Calibration = {{0, 100}, {1234.5L, 101.25L, 0}};
  r.MarkerB = 2.5L;
  r.AddRemark({10, "мост"});
  r.SetVerdict({EventKind::Stop, 5, 20}, Verdict::Confirmed);
  r.SetComment({EventKind::Red, 3, 4}, "c");
  // The view and the thresholds were not set above, so the text also pins their defaults, and
  // changing a default breaks this test. The stop was entered before the red event but is written
  // after it, since its first sample is 5 and not 3. An event with only a comment has a null
  // verdict, one with only a verdict an empty comment.
  EXPECT_EQ(ReviewToJson(r), R"({
  "version": 1,
  "recording": {
    "name": "RUN.txt",
    "sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
  },
  "view": {
    "scale": 25,
    "start_km": "0",
    "count_up": true,
    "real_tape": false
  },
  "limits": "limits.csv",
  "thresholds": {
    "stop_speed_kmh": 1,
    "stop_min_s": 10,
    "aux_fall": 0.5,
    "margin_kmh": 0,
    "overspeed_min_s": 0,
    "gap_min_s": 5
  },
  "calibration": [
    {"metres": 0, "km": 100},
    {"metres": 1234.5, "km": 101.25}
  ],
  "markers": {
    "a": null,
    "b": 2.5
  },
  "remarks": [
    {"metres": 10, "text": "мост"}
  ],
  "events": [
    {"kind": "red", "first_sample": 3, "last_sample": 4, "verdict": null, "comment": "c"},
    {"kind": "stop", "first_sample": 5, "last_sample": 20, "verdict": "confirmed", "comment": ""}
  ]
}
)");
  Review none;
  none.RecordingSha256 = std::string(64, 'a');
  const std::string empty = ReviewToJson(none);
  // The line break and two spaces in the searched text tie the match to a key of the outermost
  // object. The last search also fixes the end of the file: a closing brace and one line break.
  EXPECT_NE(empty.find("\n  \"limits\": null,\n"), std::string::npos) << empty;
  EXPECT_NE(empty.find("\n  \"calibration\": [],\n"), std::string::npos) << empty;
  EXPECT_NE(empty.find("\n  \"events\": []\n}\n"), std::string::npos) << empty;
}

TEST(ReviewFileTest, SavedBesideTheRecordingAndReadBackByteForByte) {
  const fs::path dir = fs::path(LENTA_BINARY_DIR) / "review-file-test";
  // The folder has a fixed name and outlives the test, so a file from an earlier run has to go
  // first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = ReviewPathOf((dir / "RUN.txt").string());
  EXPECT_EQ(fs::path(path).filename(), "RUN.txt.lenta.json");
  SaveReviewFile(FullReview(), path);
  const std::string bytes = ReviewToJson(FullReview());
  // The load is an argument and so is finished before the save starts, which lets both use the
  // same path.
  SaveReviewFile(LoadReviewFile(path), path);
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as the
  // declaration of a function.
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, bytes);
}

TEST(ReviewFileTest, RefusesAnythingButTheSchemaWithTheLineNamed) {
  const std::string good = ReviewToJson(FullReview());
  // Swaps the first occurrence only, in a fresh copy of the good text, so a case has a single
  // fault. When the text is not found the check fails and replace then throws, which ends the
  // test.
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // The two range cases differ: 5 to 2 ends before it starts, while 9 to 40 is a proper range but
  // moves the red event, first in the list, behind the start of the next one at 5.
  const struct {
    std::string Text;
    std::string Message;
  } cases[] = {
      {replaced("\"version\": 1", "\"version\": 2"), "version 2 is not known"},
      {replaced("\"scale\": 50,\n", ""), "\"scale\" expected"},
      {replaced("\"count_up\": false", "\"count_up\": 0"), "true or false expected"},
      {replaced("\"stop_min_s\": 30", "\"stop_min_s\": 30.5"), "a whole number expected"},
      {replaced("\"stop_min_s\": 30", "\"stop_min_s\": 030"), "a whole number expected"},
      {replaced("\"verdict\": \"confirmed\"", "\"verdict\": \"yes\""), "the verdict is"},
      {replaced("\"kind\": \"stop\"", "\"kind\": \"halt\""), "an unknown kind of event"},
      {replaced("\"first_sample\": 5, \"last_sample\": 20", "\"first_sample\": 5, \"last_sample\": 2"),
       "out of order"},
      {replaced("\"first_sample\": 3, \"last_sample\": 4", "\"first_sample\": 9, \"last_sample\": 40"),
       "not in their order"},
      {replaced("\"sha256\": \"", "\"sha256\": \"X"), "64 lowercase"},
      {replaced("\"name\": \"RUN.txt\"", "\"name\": \"RUN\xff\""), "not UTF-8"},
      {good + "{}", "nothing may follow"},
      {good.substr(0, good.size() / 2), "expected"},
  };
  for (const auto& c : cases) {
    try {
      ReviewFromJson(c.Text);
      ADD_FAILURE() << "accepted: " << c.Message;
    } catch (const Error& e) {
      EXPECT_EQ(e.Id(), MessageId::ReviewMalformed);
      // Only a fragment is looked for, so the wording around it may change.
      EXPECT_NE(e.Message().find(c.Message), std::string::npos) << e.Message();
      EXPECT_GT(e.Line(), 0);
      if (c.Message == "version 2 is not known") {
        // Lines count from 1, and the version stands right below the opening brace.
        EXPECT_EQ(e.Line(), 2);
      }
    }
  }
}

// The review carries the hash of the text "recording", so the first call passes and the second,
// with another name and hash, is refused. The message must show both names with their hashes, so
// that the reader can tell which file belongs to which.
TEST(ReviewFileTest, RefusedForAnotherRecordingNamingBoth) {
  Review review = FullReview();
  EXPECT_NO_THROW(CheckReviewIsOf(review, "RUN.txt", Sha256Hex("recording")));
  try {
    CheckReviewIsOf(review, "OTHER.txt", Sha256Hex("other"));
    FAIL() << "applied to another recording";
  } catch (const Error& e) {
    EXPECT_EQ(e.Id(), MessageId::ReviewOfAnotherRecording);
    EXPECT_NE(e.Message().find("RUN.txt (SHA-256 " + Sha256Hex("recording") + ")"), std::string::npos);
    EXPECT_NE(e.Message().find("OTHER.txt (SHA-256 " + Sha256Hex("other") + ")"), std::string::npos);
  }
}

TEST(ReviewFileTest, TakesAByteOrderMark) {
  const std::string json = ReviewToJson(FullReview());
  EXPECT_EQ(ReviewToJson(ReviewFromJson("\xEF\xBB\xBF" + json)), json);
  // Only one, and only at the start.
  EXPECT_THROW(ReviewFromJson("\xEF\xBB\xBF\xEF\xBB\xBF" + json), Error);
  EXPECT_THROW(ReviewFromJson(" \xEF\xBB\xBF" + json), Error);
}

// Names up to 4 KiB and an analyst's texts up to 64 KiB; a longer one is
// refused at its line, and the message stays short however long the text.
TEST(ReviewFileTest, RefusesTextsLongerThanTheirLimitAtTheirLine) {
  Review full = FullReview();
  // Takes the place of the emoji comment from FullReview, so that the search below has a plain
  // text to find.
  full.SetComment({EventKind::Red, 3, 4}, "a comment");
  const std::string good = ReviewToJson(full);
  // Replaces a whole value, its quotes included, by a new text in quotes. The texts given are runs
  // of x, which need no escaping.
  auto with = [&](std::string_view from, const std::string& text) {
    std::string json = good;
    const size_t at = json.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return json.replace(at, from.size(), "\"" + text + "\"");
  };
  // Counts the line breaks before the value in the good text. That holds for the changed text too,
  // since the replacement brings in no line break of its own.
  auto lineOf = [&](std::string_view from) {
    return 1 + std::count(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.find(from)), '\n');
  };
  const std::string name = "\"RUN.txt\"", startKm = "\"123.4\"", limits = "\"/data/limits \\\"main\\\".csv\"";
  const std::string remark = "\"tab\\u0009here\"", comment = "\"a comment\"";
  const struct {
    std::string_view Field;
    size_t Bytes;
    bool Taken;
  } cases[] = {
      {name, 4096, true},           {name, 4097, false},         {name, 20'000'000, false},
      {startKm, 4097, false},       {limits, 4096, true},        {limits, 4097, false},
      {remark, 65536, true},        {remark, 65537, false},      {comment, 65536, true},
      {comment, 65537, false},      {comment, 20'000'000, false},
  };
  // Lengths lie on the limit and one byte past it: 4096 and 4097, 65536 and 65537. The cases of 20
  // million bytes show that the refused text is not copied into the message.
  for (const auto& c : cases) {
    const std::string json = with(c.Field, std::string(c.Bytes, 'x'));
    if (c.Taken) {
      EXPECT_NO_THROW(ReviewFromJson(json)) << c.Field << " " << c.Bytes;
      continue;
    }
    try {
      ReviewFromJson(json);
      ADD_FAILURE() << "accepted: " << c.Field << " " << c.Bytes;
    } catch (const Error& e) {
      EXPECT_EQ(e.Id(), MessageId::ReviewMalformed);
      EXPECT_NE(e.Message().find("longer than"), std::string::npos) << e.Message();
      EXPECT_EQ(e.Line(), lineOf(c.Field)) << c.Field;
      EXPECT_LT(e.Message().size(), 100u);
    }
  }
}

TEST(ReviewFileTest, AnotherRecordingIsNamedByAtMost200Characters) {
  Review review = FullReview();
  review.RecordingName = std::string(300, 'r');
  const std::string offered(4000, 'o');
  try {
    // The limit counts characters, not bytes: "я" takes two bytes but counts as one, so 199 of the
    // o's follow it. Two cut names and two hashes of 64 digits come to about 535 bytes, which
    // leaves room under 700 for the words around them.
    CheckReviewIsOf(review, "я" + offered, Sha256Hex("other"));
    FAIL() << "applied to another recording";
  } catch (const Error& e) {
    EXPECT_NE(e.Message().find(std::string(200, 'r') + "… (SHA-256"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("я" + std::string(199, 'o') + "… (SHA-256"), std::string::npos) << e.Message();
    EXPECT_LT(e.Message().size(), 700u);
  }
}

TEST(ReviewFileTest, ARemarkOutsideTheRunIsRefusedAtItsLine) {
  Review review = FullReview();
  review.AddRemark({1e30L, "far"});
  const std::string json = ReviewToJson(review);
  // The review is read from text because the line to be named is that of the remark in the file.
  const Review read = ReviewFromJson(json);
  // Finds the first match in the whole file, so the text looked for must not occur before its
  // remark.
  const auto lineOf = [&](std::string_view text) {
    return 1 + std::count(json.begin(), json.begin() + static_cast<std::ptrdiff_t>(json.find(text)), '\n');
  };
  // The remarks lie at 10, 5000 and 1e30. The range 0 to 6000 leaves out the last, and 20 to 1e31
  // the first. With -1e31 to 9 all three lie outside, and the first of them is the one named.
  const struct {
    Extended First, Last;
    std::string_view Refused;  // the text of the remark refused, none when all are taken
  } cases[] = {
      {0, 1e31L, {}},
      {0, 6000, "far"},
      {20, 1e31L, "tab"},
      {-1e31L, 9, "tab"},
  };
  for (const auto& c : cases) {
    try {
      CheckRemarksWithin(read, c.First, c.Last);
      // Reached only when nothing was refused, so a case that names a remark fails here, just as
      // the handler fails a case that names none.
      EXPECT_TRUE(c.Refused.empty()) << c.Refused;
    } catch (const Error& e) {
      ASSERT_FALSE(c.Refused.empty()) << e.Message();
      EXPECT_EQ(e.Id(), MessageId::RemarkOutsideRun);
      EXPECT_EQ(e.Line(), lineOf(c.Refused));
      EXPECT_NE(e.Message().find("lies outside the run"), std::string::npos) << e.Message();
    }
  }
}

// A stop of 20 s, a red stretch after it, and a stop of 12 s at the end.
std::vector<TSample> TwoStops() {
  RunBuilder run;
  // Each stretch starts in the second where the one before ends (0 + 5, 5 + 20, 25 + 5), so the
  // time runs on without a gap.
  run.Steady(Hms(8, 0, 0), 5, 40);
  run.Steady(Hms(8, 0, 5), 20, 0);
  run.Steady(Hms(8, 0, 25), 5, 40, 2);
  run.Steady(Hms(8, 0, 30), 12, 0);
  return run.Samples();
}

TEST(ReviewFileTest, VerdictsKeptForTheSameEventsAndStaleWhenTheyAreNoLongerFound) {
  const std::vector<TSample> samples = TwoStops();
  EventSettings settings;
  const std::vector<Event> events = FindEvents(samples, settings);
  std::vector<Event> stops;
  // Other kinds of event are found as well and stay without a verdict; they are the unjudged ones
  // counted below.
  for (const Event& e : events) {
    if (e.Kind == EventKind::Stop) stops.push_back(e);
  }
  ASSERT_EQ(stops.size(), 2u);
  Review review;
  review.RecordingSha256 = Sha256Hex("two stops");
  review.SetVerdict(KeyOf(stops[0]), Verdict::Confirmed);
  review.SetVerdict(KeyOf(stops[1]), Verdict::Dismissed);
  review.SetComment(KeyOf(stops[1]), "short");
  // Sent through the file's form, so the keys that must match the events are the loaded ones.
  const Review saved = ReviewFromJson(ReviewToJson(review));

  // Found again with the same thresholds: every verdict on its event.
  const ReviewMatch again = MatchReview(saved, FindEvents(samples, settings));
  EXPECT_TRUE(again.StaleEntries.empty());
  const VerdictCounts counts = CountVerdicts(saved, FindEvents(samples, settings));
  EXPECT_EQ(counts.Confirmed, 1);
  EXPECT_EQ(counts.Dismissed, 1);
  EXPECT_EQ(counts.Unjudged, static_cast<int32_t>(events.size()) - 2);
  EXPECT_EQ(counts.Stale, 0);

  // A longer shortest stop loses the 12 s one: its verdict is kept, stale.
  settings.Thresholds.StopMinSeconds = 15;
  // 15 s lies between the two stops of 20 s and 12 s, so the first keeps its event and only the
  // second loses it.
  const std::vector<Event> fewer = FindEvents(samples, settings);
  const ReviewMatch match = MatchReview(saved, fewer);
  ASSERT_EQ(match.StaleEntries.size(), 1u);
  // A stale entry is given as an index into the review's own events, so it is good only for the
  // review that was matched and while its list stays as it is.
  const EventReview& stale = saved.Events[static_cast<size_t>(match.StaleEntries[0])];
  EXPECT_EQ(stale.Event, KeyOf(stops[1]));
  EXPECT_EQ(stale.Verdict, Verdict::Dismissed);
  EXPECT_EQ(stale.Comment, "short");
  EXPECT_EQ(CountVerdicts(saved, fewer).Stale, 1);
  // Going stale removes nothing: with the old threshold the same entry would match its event
  // again.
  EXPECT_EQ(saved.Events.size(), 2u);
}

}  // namespace
}  // namespace lenta
