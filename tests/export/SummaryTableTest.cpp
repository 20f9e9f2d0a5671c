// The summary table: one CSV row or JSON line per run with every figure.
#include "export/SummaryTable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace lenta {
namespace {

// Gives each figure a value that can be told apart in the expected text. Digest byte i is i * 9
// cut to eight bits, so byte 28 is 252 (fc) and byte 29 is 261 - 256 = 5 (05), as kDigest spells
// out.
RunSummary Example() {
  RunSummary s;
  for (size_t i = 0; i < s.Digest.size(); ++i) s.Digest[i] = static_cast<uint8_t>(i * 9);
  s.Samples = 7200;
  s.FirstMinutes = 9 * 60 + 47;
  s.FirstSeconds = 13;
  s.LastMinutes = 11 * 60 + 47;
  s.LastSeconds = 12;
  s.LengthMetres = 123456.7f;
  s.Statistics.RunningSeconds = 6000;
  s.Statistics.StoppedSeconds = 1199;
  s.Statistics.Stops = 8;
  s.Statistics.HighestSpeed = 121.3f;
  s.Statistics.AverageMovingSpeed = 74.07407407407408;
  // Metres here, kilometres with three decimals in the table: 1000.4 becomes 1.000, 119955.3
  // becomes 119.955, and 0.0004 rounds down to 0.000.
  s.Statistics.MetresByColour = {0, 1000.4, 2500, 0.0004, 119955.3};
  s.EventCounts = {8, 2, 40, 11, 0, 3};
  return s;
}

constexpr std::string_view kDigest = "0009121b242d363f48515a636c757e879099a2abb4bdc6cfd8e1eaf3fc050e17";

// A separator at the very end adds no empty last part, since getline finds nothing after it; empty
// text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// The comma in the first name forces quotes around it. A run without samples leaves both times and
// the average empty, while its counts and lengths stay 0.
TEST(SummaryTable, CsvRowsHaveEveryFigureAndEmptyFieldsWhereThereIsNone) {
  std::string out(SummaryTableHeader(EventFormat::Csv));
  AppendSummaryRow(out, EventFormat::Csv, "runs/a,b.txt", Example());
  AppendSummaryRow(out, EventFormat::Csv, "empty.txt", RunSummary());
  EXPECT_EQ(out,
            "recording,sha256,first_time,last_time,samples,length_km,running_s,stopped_s,average_moving_kmh,"
            "highest_speed_kmh,no_colour_km,white_km,red_km,yellow_km,green_km,stop_events,red_events,"
            "indication_events,aux_fall_events,overspeed_events,gap_events\n"
            "\"runs/a,b.txt\"," + std::string(kDigest) +
                ",09:47:13,11:47:12,7200,123.457,6000,1199,74.07407407407408,121.3,0.000,1.000,2.500,0.000,"
                "119.955,8,2,40,11,0,3\n"
                "empty.txt,0000000000000000000000000000000000000000000000000000000000000000,,,0,0.000,0,0,,0,"
                "0.000,0.000,0.000,0.000,0.000,0,0,0,0,0,0\n");
}

TEST(SummaryTable, JsonLinesHaveTheKeysOfTheCsvHeaderInItsOrder) {
  std::string out(SummaryTableHeader(EventFormat::JsonLines));
  EXPECT_EQ(out, "");
  AppendSummaryRow(out, EventFormat::JsonLines, "\xD0\x9F\"\xFF.txt", RunSummary());
  EXPECT_EQ(out,
            "{\"recording\":\"\xD0\x9F\\\"\\uFFFD.txt\",\"sha256\":\"" + std::string(64, '0') +
                "\",\"first_time\":null,\"last_time\":null,\"samples\":0,\"length_km\":0.000,\"running_s\":0,"
                "\"stopped_s\":0,\"average_moving_kmh\":null,\"highest_speed_kmh\":0,\"no_colour_km\":0.000,"
                "\"white_km\":0.000,\"red_km\":0.000,\"yellow_km\":0.000,\"green_km\":0.000,\"stop_events\":0,"
                "\"red_events\":0,\"indication_events\":0,\"aux_fall_events\":0,\"overspeed_events\":0,"
                "\"gap_events\":0}\n");
  std::string row;
  AppendSummaryRow(row, EventFormat::JsonLines, "a.txt", Example());
  std::vector<std::string> keys;
  // Cutting at commas works only while no value holds one, hence the plain name "a.txt". From
  // "samples":7200 this takes the text between the first two quotes.
  for (const std::string& field : Split(row.substr(1), ',')) keys.push_back(field.substr(1, field.find('"', 1) - 1));
  std::string header(SummaryTableHeader(EventFormat::Csv));
  // Drops the newline, which would otherwise stay attached to the last column name.
  header.pop_back();
  EXPECT_EQ(keys, Split(header, ','));
  EXPECT_NE(row.find("\"first_time\":\"09:47:13\""), std::string::npos) << row;
  EXPECT_NE(row.find("\"average_moving_kmh\":74.07407407407408,"), std::string::npos) << row;
}

}  // namespace
}  // namespace lenta
