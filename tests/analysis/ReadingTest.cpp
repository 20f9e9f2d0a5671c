/*
 * Tests how analysis settings are collected, checked and handed on. Each value goes into a Reading
 * together with its Origin, through a setter or TakeReview, and a bad one is refused only when
 * Check runs, with a ReadingError that carries the field, the message and the origin's line. Km
 * and Events then give the kilometre counting and thresholds that come out of it, and ResolvedFor
 * fits a calibration to one run.
 */
#include "analysis/Reading.h"

#include <gtest/gtest.h>

#include "analysis/Review.h"
#include "tests/analysis/RunFixture.h"

namespace lenta {
namespace {

// A value set from each place a value can come from, and how the refusal
// names it.
TEST(ReadingTest, ABadValueIsRefusedInTheWordsOfItsOrigin) {
  struct Case {
    ReadingField Field;
    double Value;
    Origin From;
    const char* Message;
  };
  const Case cases[] = {
      {ReadingField::StopSpeed, -1, {Origin::Kind::Option, "--stop-speed", 0}, "--stop-speed cannot be negative"},
      {ReadingField::StopMin, -5, {Origin::Kind::Keyword, "stop_min", 0}, "stop_min cannot be negative"},
      {ReadingField::GapMin, -1, {Origin::Kind::Review, "gap_min_s", 17}, "gap_min_s cannot be negative"},
      {ReadingField::OverspeedMin, -2, {Origin::Kind::Field, "Превышение, с", 0},
       "Превышение, с cannot be negative"},
      {ReadingField::AuxFall, 0, {Origin::Kind::Review, "aux_fall", 15}, "aux_fall needs a fall above 0"},
      // A default that no longer holds is named by the option that sets it.
      {ReadingField::StopSpeed, -0.5, {}, "--stop-speed cannot be negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    // A fresh Reading for each case, so that a bad value left by an earlier one cannot be what
    // Check refuses.
    Reading reading;
    // These three fields are whole seconds and have a setter of their own; the table's double
    // holds such small integers exactly, so the cast loses nothing.
    if (c.Field == ReadingField::StopMin || c.Field == ReadingField::GapMin ||
        c.Field == ReadingField::OverspeedMin) {
      reading.SetSeconds(c.Field, static_cast<int64_t>(c.Value), c.From);
    } else {
      reading.SetThreshold(c.Field, c.Value, c.From);
    }
    try {
      reading.Check();
      // Reached only when Check returns without throwing; otherwise an accepted bad value would
      // pass unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const ReadingError& e) {
      EXPECT_EQ(e.Message(), c.Message);
      EXPECT_EQ(e.Field(), c.Field);
      EXPECT_EQ(e.Line(), c.From.Line);
    }
  }
}

TEST(ReadingTest, TheDefaultsAndMarginBelowZeroAreAccepted) {
  Reading reading;
  EXPECT_NO_THROW(reading.Check());
  reading.SetThreshold(ReadingField::Margin, -3, {Origin::Kind::Option, "--margin", 0});
  EXPECT_NO_THROW(reading.Check());
  EXPECT_EQ(reading.Events().Thresholds.Margin, -3);
}

TEST(ReadingTest, AReviewsSettingsCarryTheirLines) {
  Review review;
  review.View.StartKm = "12.5";
  review.View.CountUp = false;
  review.Thresholds.StopMinSeconds = 300;
  // Bad on purpose: TakeReview must carry it over without refusing, so that the checks before
  // Check can run.
  review.Thresholds.StopSpeed = -1;
  review.LimitsFile = "/data/limits.csv";
  review.Lines = {{"start_km", 6}, {"stop_speed_kmh", 12}, {"stop_min_s", 13}};
  Reading reading;
  TakeReview(reading, review);
  EXPECT_EQ(reading.Thresholds.StopMinSeconds, 300);
  EXPECT_EQ(reading.OriginOf(ReadingField::StopMin), (Origin{Origin::Kind::Review, "stop_min_s", 13}));
  EXPECT_EQ(reading.LimitsFile, "/data/limits.csv");
  EXPECT_EQ(reading.LimitsKinds, FileKinds::RegularOnly);
  const KmCounting km = reading.Km();
  EXPECT_EQ(km.StartKm, 12.5);
  EXPECT_FALSE(km.CountUp);
  try {
    reading.Check();
    ADD_FAILURE() << "accepted";
  } catch (const ReadingError& e) {
    EXPECT_EQ(e.Message(), "stop_speed_kmh cannot be negative");
    EXPECT_EQ(e.Line(), 12);
  }
}

TEST(ReadingTest, AStartKilometreTheGridCannotReadIsRefused) {
  Reading reading;
  reading.SetStartKm("1e60", {Origin::Kind::Review, "start_km", 6});
  try {
    reading.Check();
    ADD_FAILURE() << "accepted";
  } catch (const ReadingError& e) {
    EXPECT_EQ(e.Field(), ReadingField::StartKm);
    EXPECT_EQ(e.Line(), 6);
    // rfind from position 0 tests for a prefix, which leaves the reason after the colon free to
    // change.
    EXPECT_EQ(e.Message().rfind("the start kilometre 1e60: ", 0), 0u) << e.Message();
  }
}

TEST(ReadingTest, TheCalibrationResolvedForARunGovernsItsKilometres) {
  const lenta::Run run = test::RunOf({{0, 0, 8, 0, 0}, {1000, 60, 8, 1, 0}, {2000, 60, 8, 2, 0}});
  Reading reading;
  reading.SetStartKm("100", {Origin::Kind::Option, "--start-km", 0});
  // No calibration yet: 100 + 1000 m / 1000 = 101.
  EXPECT_EQ(reading.Km().KmOf(1000), 101);
  reading.SetCalibrationPoints({{0, 50}, {2000, 52}}, {Origin::Kind::Review, "calibration", 20});
  EXPECT_TRUE(reading.HasCalibration());
  const Reading resolved = reading.ResolvedFor(run);
  // 1000 m is halfway between the points at 0 and 2000, so halfway from 50 to 52.
  EXPECT_EQ(resolved.Events().Km.KmOf(1000), 51);
  // The value itself stays unresolved, for the next run.
  EXPECT_EQ(reading.Km().KmOf(1000), 101);
}

}  // namespace
}  // namespace lenta
