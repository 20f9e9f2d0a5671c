// The limits table: reading its file, and the lowest limit at a kilometre
// for a colour.
#include "analysis/Limits.h"

#include <gtest/gtest.h>

#include <string>

#include "data/Error.h"
#include "tests/data/TempDir.h"

namespace lenta {
namespace {

using C = IndicationColour;

// Both ends belong to a row, and either may be written first. At km 10 the rows 0 to 10 and 5 to
// 15 both hold, so the answer is min(80, 60) = 60; 15 still gives 60, while 15.001 falls in the
// gap before 20 and has no limit.
TEST(Limits, TheLowestOfTheOverlappingRowsHolds) {
  // The second row is written from its higher end.
  const SpeedLimits limits({{0, 10, 80}, {15, 5, 60}, {20, 30, 100}});
  struct Probe {
    double Km;
    std::optional<double> Limit;
  };
  for (const Probe& p : {Probe{-0.001, std::nullopt}, Probe{0, 80}, Probe{4.999, 80}, Probe{5, 60}, Probe{10, 60},
                         Probe{10.001, 60}, Probe{15, 60}, Probe{15.001, std::nullopt}, Probe{20, 100},
                         Probe{30, 100}, Probe{31, std::nullopt}}) {
    EXPECT_EQ(limits.LimitAt(p.Km, C::None), p.Limit) << p.Km;
    EXPECT_EQ(limits.LimitAt(p.Km, C::Yellow), p.Limit) << p.Km;
  }
}

// A question with a colour weighs the rows of that colour together with those of none, and the
// lowest wins: km 3 with red gives min(80, 40) = 40. A question with None leaves the coloured rows
// out, which is why km 13 has no limit there although the yellow row covers it.
TEST(Limits, AColourRowHoldsOnlyForItsColour) {
  const SpeedLimits limits({{0, 10, 80}, {2, 4, 40, C::Red}, {6, 8, 90, C::Green}, {12, 14, 20, C::Yellow}});
  EXPECT_EQ(limits.LimitAt(3, C::Red), 40);
  EXPECT_EQ(limits.LimitAt(3, C::White), 80);
  EXPECT_EQ(limits.LimitAt(3, C::None), 80);
  // A higher limit for one colour does not lift the one for every colour.
  EXPECT_EQ(limits.LimitAt(7, C::Green), 80);
  EXPECT_EQ(limits.LimitAt(13, C::Yellow), 20);
  EXPECT_EQ(limits.LimitAt(13, C::Green), std::nullopt);
  EXPECT_EQ(limits.LimitAt(13, C::None), std::nullopt);
  EXPECT_EQ(SpeedLimits().LimitAt(3, C::Red), std::nullopt);
}

TEST(Limits, ManyRowsGiveWhatAScanOfThemGives) {
  std::vector<LimitRow> rows;
  // Rows start on half kilometres from 0 to 99.5 and are 0 to 4 km long, the odd ones written from
  // their higher end. Row 1 spans 37 * 0.5 = 18.5 to 18.5 + 13 * 0.25 = 21.75, is stored as 21.75
  // to 18.5 and has the limit 47. Rows 0 and 17 have no length and hold at a single place.
  for (int i = 0; i < 300; ++i) {
    const double from = (i * 37) % 200 * 0.5, to = from + (i * 13) % 17 * 0.25;
    rows.push_back({i % 2 ? to : from, i % 2 ? from : to, 40.0 + (i * 7) % 90, static_cast<C>(i % kColourCount)});
  }
  const SpeedLimits limits(rows);
  // Forward along the line, then back, then in jumps: a lookup that starts
  // from where the one before ended finds the same.
  std::vector<double> kms;
  // The steps of 0.125 and 0.375 and the rows' quarter kilometres are exact in binary, so the
  // walks can land precisely on a row's end, where the inclusive comparison matters. They also
  // pass beyond the rows on both sides, which lie within 0 to 103.5.
  for (double km = -1; km < 106; km += 0.125) kms.push_back(km);
  for (double km = 106; km > -1; km -= 0.375) kms.push_back(km);
  for (int i = 0; i < 400; ++i) kms.push_back((i * 7919) % 1070 * 0.1 - 1);
  // One cursor serves all the places and colours in turn, so what it keeps from one colour must
  // not leak into the answer for the next.
  SpeedLimits::Cursor cursor;
  for (double km : kms) {
    for (int c = 0; c < kColourCount; ++c) {
      std::optional<double> lowest;
      for (const LimitRow& r : rows) {
        const bool colourHolds = r.Colour == C::None || static_cast<int>(r.Colour) == c;
        if (colourHolds && km >= std::min(r.FromKm, r.ToKm) && km <= std::max(r.FromKm, r.ToKm) &&
            (!lowest || r.LimitKmh < *lowest)) {
          lowest = r.LimitKmh;
        }
      }
      ASSERT_EQ(limits.LimitAt(km, static_cast<C>(c)), lowest) << km << " " << c;
      ASSERT_EQ(limits.LimitAt(km, static_cast<C>(c), cursor), lowest) << km << " " << c;
    }
  }
}

TEST(Limits, TheFileIsReadWithOrWithoutItsColourColumn) {
  // Empty lines and a CR before the line end are passed over, blanks around a field are dropped,
  // and a sign or an exponent is accepted: -2.25e1 reads as -22.5.
  const std::vector<LimitRow> plain = ParseLimits("from_km,to_km,limit_kmh\n1.5,3,60\r\n\n 3 , -2.25e1 ,+40\n");
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].FromKm, 1.5);
  EXPECT_EQ(plain[1].ToKm, -22.5);
  EXPECT_EQ(plain[1].LimitKmh, 40);
  const std::vector<LimitRow> coloured =
      ParseLimits("from_km,to_km,limit_kmh,colour\n0,1,50,red\n0,1,70,\n0,1,80\n0,1,90,green\n");
  // Under a header with the colour column, an empty colour and a row of just three fields both
  // mean a row that holds for any colour.
  ASSERT_EQ(coloured.size(), 4u);
  EXPECT_EQ(coloured[0].Colour, C::Red);
  EXPECT_EQ(coloured[1].Colour, C::None);
  EXPECT_EQ(coloured[2].Colour, C::None);
  EXPECT_EQ(coloured[3].Colour, C::Green);
}

bool SameRows(const std::vector<LimitRow>& a, const std::vector<LimitRow>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].FromKm != b[i].FromKm || a[i].ToKm != b[i].ToKm || a[i].LimitKmh != b[i].LimitKmh ||
        a[i].Colour != b[i].Colour) {
      return false;
    }
  }
  return true;
}

// The byte order mark is a string literal of its own because a \x escape takes in all the hex
// digits that follow it: joined to from_km, the f would be read as part of \xBF.
TEST(Limits, ASpreadsheetsFormIsToldByItsHeader) {
  const std::vector<LimitRow> plain =
      ParseLimits("from_km,to_km,limit_kmh,colour\n0,20.5,120,\n20.5,-3.25,60,red\n1e1,1.5e1,80.5,green\n");
  ASSERT_EQ(plain.size(), 3u);
  // A byte order mark, ';' between the fields, decimal commas (points too),
  // line ends of CR LF and the rows a spreadsheet leaves empty.
  EXPECT_TRUE(SameRows(ParseLimits("\xEF\xBB\xBF"
                                   "from_km;to_km;limit_kmh;colour\r\n"
                                   "0;20,5;120;\r\n"
                                   ";;;\r\n"
                                   " 20,5 ; -3,25 ;60;red\r\n"
                                   "1e1;1.5e1;80,5;green\r\n"
                                   ";;;\r\n"),
                       plain));
  // The byte order mark alone, before the header of commas.
  EXPECT_TRUE(SameRows(ParseLimits("\xEF\xBB\xBF" "from_km,to_km,limit_kmh,colour\n0,20.5,120,\n"
                                   "20.5,-3.25,60,red\n1e1,1.5e1,80.5,green\n"),
                       plain));
  EXPECT_EQ(ParseLimits("from_km;to_km;limit_kmh\n0;1;2\n").size(), 1u);
}

struct BadLimits {
  const char* Name;
  const char* Text;
  int64_t Line;
  const char* Message;
};

class LimitsFileErrors : public ::testing::TestWithParam<BadLimits> {};

TEST_P(LimitsFileErrors, NameTheirLine) {
  const BadLimits& c = GetParam();
  try {
    ParseLimits(c.Text);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Line(), c.Line);
    EXPECT_EQ(e.Message(), c.Message);
  }
}

// The header settles the separator for the whole file, so 1,2,60 under a header of ';' is a single
// field. Too many fields give the same message as too few: 1,2,5,60 has four under a header of
// three.
INSTANTIATE_TEST_SUITE_P(
    Cases, LimitsFileErrors,
    ::testing::Values(
        BadLimits{"Empty", "", 1, "the header from_km,to_km,limit_kmh is missing"},
        BadLimits{"OtherHeader", "from,to,limit\n1,2,3\n", 1,
                  "the header must be from_km,to_km,limit_kmh or from_km,to_km,limit_kmh,colour, or the same "
                  "with ';'"},
        BadLimits{"BadKilometre", "from_km,to_km,limit_kmh\n1,2,60\n1,2x,60\n", 3, "'2x' is not a valid kilometre"},
        BadLimits{"NotANumber", "from_km,to_km,limit_kmh\nnan,2,60\n", 2, "'nan' is not a valid kilometre"},
        BadLimits{"EmptyLimit", "from_km,to_km,limit_kmh\n1,2,\n", 2, "'' is not a valid speed limit"},
        BadLimits{"NegativeLimit", "from_km,to_km,limit_kmh\n1,2,-5\n", 2, "a speed limit cannot be negative"},
        BadLimits{"TooFewFields", "from_km,to_km,limit_kmh\n1,2\n", 2,
                  "a row needs three fields: from_km,to_km,limit_kmh"},
        BadLimits{"ColourWithoutItsColumn", "from_km,to_km,limit_kmh\n1,2,60,red\n", 2,
                  "a row needs three fields: from_km,to_km,limit_kmh"},
        BadLimits{"UnknownColour", "from_km,to_km,limit_kmh,colour\n1,2,60,blue\n", 2,
                  "'blue' is not a colour (white, red, yellow, green or empty for any)."},
        // Commas within the fields of a file of commas are separators.
        BadLimits{"DecimalCommaBetweenCommas", "from_km,to_km,limit_kmh\n1,2,5,60\n", 2,
                  "a row needs three fields: from_km,to_km,limit_kmh"},
        BadLimits{"CommasInASpreadsheetsRows", "from_km;to_km;limit_kmh\n1;2;60\n1,2,60\n", 3,
                  "a row needs three fields: from_km,to_km,limit_kmh"},
        BadLimits{"TwoDecimalCommas", "from_km;to_km;limit_kmh\n1,5,5;2;60\n", 2,
                  "'1,5,5' is not a valid kilometre"},
        BadLimits{"HeaderOfBothSeparators", "from_km;to_km,limit_kmh\n", 1,
                  "the header must be from_km,to_km,limit_kmh or from_km,to_km,limit_kmh,colour, or the same "
                  "with ';'"},
        BadLimits{"MarkTwice", "\xEF\xBB\xBF\xEF\xBB\xBF" "from_km,to_km,limit_kmh\n", 1,
                  "the header must be from_km,to_km,limit_kmh or from_km,to_km,limit_kmh,colour, or the same "
                  "with ';'"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Limits, AFileThatCannotBeReadIsAnErrorWithoutALine) {
  testing::TempDir dir;
  const std::string path = dir.Write("limits.csv", "from_km,to_km,limit_kmh\n0,5,70\n");
  EXPECT_EQ(ReadLimitsFile(path).LimitAt(2, C::None), 70);
  try {
    ReadLimitsFile((dir.Path() / "missing.csv").string());
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Message(), "File not found");
    EXPECT_EQ(e.Line(), 0);
  }
  // A stream without end is refused once it passes what a table can hold.
  try {
    // The device never reaches an end, so the reader has to stop by the bytes it has taken in;
    // 16777216 is 16 * 1024 * 1024. The test needs a system that provides /dev/zero.
    ReadLimitsFile("/dev/zero");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Kind(), ErrorKind::Limit);
    EXPECT_EQ(e.Message(), "The file is larger than 16777216 bytes");
  }
}

}  // namespace
}  // namespace lenta
