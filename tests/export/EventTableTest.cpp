// The events table: one CSV row or JSON line per event with every field.
#include "export/EventTable.h"

#include <gtest/gtest.h>

namespace lenta {
namespace {

// Both formats are checked against whole expected texts, so a change of column order, rounding or
// escaping fails here. Overspeed gives the event with a limit and a detail; each test adds a
// second, sparsely filled event and appends both after the header of its format.
Event Overspeed() {
  Event e;
  e.Kind = EventKind::Overspeed;
  // Minute 1439 of the day, so the event runs across midnight: 23:59:58 to 00:00:03 is 5 seconds.
  e.StartMinutes = 23 * 60 + 59;
  e.StartSeconds = 58;
  e.EndMinutes = 0;
  e.EndSeconds = 3;
  e.DurationSeconds = 5;
  e.StartKm = 12.3456;
  // Rounds to zero at three decimals and must come out as 0.000, without the minus sign.
  e.EndKm = -0.0004;
  e.StartMetres = 1234.5f;
  e.EndMetres = 1290.25f;
  e.MaxSpeed = 81.6f;
  e.Limit = 60;
  e.MaxExcess = 21.6;
  return e;
}

TEST(EventTable, CsvRowsHaveEveryFieldAndEmptyOnesWhereThereIsNoValue) {
  Event change;
  change.Kind = EventKind::Indication;
  change.FromColour = IndicationColour::Yellow;
  change.ToColour = IndicationColour::Red;
  change.StartMinutes = change.EndMinutes = 600;
  std::string out(EventTableHeader(EventFormat::Csv));
  // The comma and quotes in the name call for a quoted field with each inner quote doubled.
  AppendEventRows(out, EventFormat::Csv, "runs/a,\"b\".txt", {Overspeed(), change});
  EXPECT_EQ(out,
            "file,kind,start_time,end_time,duration_s,start_km,end_km,start_m,end_m,max_speed_kmh,limit_kmh,detail\n"
            "\"runs/a,\"\"b\"\".txt\",overspeed,23:59:58,00:00:03,5,12.346,0.000,1234.5,1290.25,81.6,60,+21.6\n"
            "\"runs/a,\"\"b\"\".txt\",indication,10:00:00,10:00:00,0,0.000,0.000,0,0,0,,yellow>red\n");
}

TEST(EventTable, JsonLinesAreValidJsonWhateverTheFileName) {
  Event stop;
  stop.StartKm = stop.EndKm = 7;
  std::string out(EventTableHeader(EventFormat::JsonLines));
  AppendEventRows(out, EventFormat::JsonLines, "\xD0\x9F\\\"\x01\xFF.txt", {Overspeed(), stop});
  EXPECT_EQ(out,
            "{\"file\":\"\xD0\x9F\\\\\\\"\\u0001\\uFFFD.txt\",\"kind\":\"overspeed\",\"start_time\":\"23:59:58\","
            "\"end_time\":\"00:00:03\",\"duration_s\":5,\"start_km\":12.346,\"end_km\":0.000,\"start_m\":1234.5,"
            "\"end_m\":1290.25,\"max_speed_kmh\":81.6,\"limit_kmh\":60,\"detail\":\"+21.6\"}\n"
            "{\"file\":\"\xD0\x9F\\\\\\\"\\u0001\\uFFFD.txt\",\"kind\":\"stop\",\"start_time\":\"00:00:00\","
            "\"end_time\":\"00:00:00\",\"duration_s\":0,\"start_km\":7.000,\"end_km\":7.000,\"start_m\":0,"
            "\"end_m\":0,\"max_speed_kmh\":0,\"limit_kmh\":null,\"detail\":null}\n");
}

}  // namespace
}  // namespace lenta
