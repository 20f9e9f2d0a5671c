// The table files' dialect: the header and its columns by name, the
// spreadsheet's form told by its header, trimmed fields, the rows that are
// none, the line numbers and the numbers in either decimal separator.
#include "data/TableReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lenta {
namespace {

// Feeds small texts to a TableReader and checks the rows, columns and numbers that come out. The
// header, its separator and the column names are known as soon as a reader is built, before Next
// is called. RowsOf then drains the reader into Row values, whose defaulted equality compares line
// numbers, field counts and texts at once. ColumnOf turns a name into the index that Field and
// Number take for the current row, while TableNumber is tried by itself.
struct Row {
  int64_t Line;
  std::vector<std::string> Fields;
  friend bool operator==(const Row&, const Row&) = default;
};

// Uses the reader up: each field is copied into a string of its own, because the next call of Next
// moves on to another row.
std::vector<Row> RowsOf(TableReader& table) {
  std::vector<Row> rows;
  while (table.Next()) {
    Row row{table.Line(), {}};
    for (size_t i = 0; i < table.FieldCount(); ++i) row.Fields.emplace_back(table.Field(i));
    rows.push_back(std::move(row));
  }
  return rows;
}

TEST(TableReaderTest, ReadsEitherFormAsRowsOfTrimmedFields) {
  struct Case {
    const char* Name;
    std::string Text;
    bool Spreadsheet;
    std::vector<Row> Rows;
  };
  const Case cases[] = {
      {"commas", "a,b\n1,2\n", false, {{2, {"1", "2"}}}},
      {"blanks and tabs around the fields", " a,b \n\t1 ,  2\t\n", false, {{2, {"1", "2"}}}},
      {"blank lines are no rows and keep the count", "a,b\n\n  \n3,4\n", false, {{4, {"3", "4"}}}},
      {"CR LF", "a,b\r\n1,2\r\n", false, {{2, {"1", "2"}}}},
      {"a spreadsheet with its byte order mark", "\xEF\xBB\xBF" "a;b\n1,5;2\n", true, {{2, {"1,5", "2"}}}},
      {"separators alone are a spreadsheet's empty row", "a;b\n;;\n ; \n7;8\n", true, {{4, {"7", "8"}}}},
      {"separators alone are a row of empty fields with commas", "a,b\n,\n", false, {{2, {"", ""}}}},
      {"empty fields stay", "a,b,c\n1,,3\n", false, {{2, {"1", "", "3"}}}},
  };
  for (const Case& c : cases) {
    TableReader table(c.Text);
    EXPECT_EQ(table.Spreadsheet(), c.Spreadsheet) << c.Name;
    EXPECT_EQ(table.Columns().front(), "a") << c.Name;
    EXPECT_EQ(RowsOf(table), c.Rows) << c.Name;
  }
}

TEST(TableReaderTest, AHeaderMissingOrBlankIsEmpty) {
  // A blank first line is taken as the header, not passed over: the third text has "1,2" on its
  // second line and still no columns.
  for (const std::string text : {"", "\xEF\xBB\xBF", " \t\n1,2\n", "\n"}) {
    const TableReader table(text);
    EXPECT_TRUE(table.Header().empty()) << '"' << text << '"';
    EXPECT_TRUE(table.Columns().empty()) << '"' << text << '"';
  }
}

TEST(TableReaderTest, FindsTheColumnsByTheirNames) {
  TableReader table(
      "kind ; from_km;to_km;value;direction;category;colour;valid_from;valid_to;name\n"
      "limit;12,5;14;60;up;freight;;2026-01-01;;Мост\n");
  EXPECT_EQ(table.Columns().size(), 10u);
  EXPECT_EQ(table.ColumnOf("kind"), 0u);
  EXPECT_EQ(table.ColumnOf("name"), 9u);
  EXPECT_EQ(table.ColumnOf("speed"), std::nullopt);
  // The header as a whole is matched as it stands, blanks inside it too.
  EXPECT_FALSE(table.HeaderIs("kind,from_km,to_km,value,direction,category,colour,valid_from,valid_to,name"));
  // The mark and the outer blanks are dropped and ';' matches ',' here, so one expected header
  // serves both forms.
  EXPECT_TRUE(TableReader("\xEF\xBB\xBF a;b \n").HeaderIs("a,b"));
  // The whole header has to match, not just its beginning.
  EXPECT_FALSE(TableReader("a;b\n").HeaderIs("a;b,c"));
  ASSERT_TRUE(table.Next());
  EXPECT_EQ(table.Field(*table.ColumnOf("name")), "Мост");
  EXPECT_EQ(table.Number(*table.ColumnOf("from_km")), 12.5);
  EXPECT_EQ(table.Field(*table.ColumnOf("colour")), "");
  // An empty field is no number, as distinct from a zero.
  EXPECT_EQ(table.Number(*table.ColumnOf("colour")), std::nullopt);
  // A row shorter than the header has empty fields beyond its end.
  EXPECT_EQ(table.Field(42), "");
  EXPECT_FALSE(table.Next());
}

TEST(TableReaderTest, ReadsNumbersInFullInTheFilesDecimalSeparator) {
  struct Case {
    const char* Text;
    bool DecimalComma;
    std::optional<double> Value;
  };
  // DecimalComma admits the comma beside the point, so "12.5" reads either way. The text must be a
  // number to its last character, which rules out "1 2" and "1e", and 1e999 is refused instead of
  // becoming infinite.
  const Case cases[] = {
      {"12.5", false, 12.5},  {"12,5", true, 12.5},   {"12.5", true, 12.5},   {"12,5", false, std::nullopt},
      {"+3", false, 3},       {"-0.5e1", false, -5},  {".5", false, 0.5},     {"5.", false, 5},
      {"", false, std::nullopt}, {".", false, std::nullopt}, {"1e", false, std::nullopt},
      {"0x10", false, std::nullopt}, {"inf", false, std::nullopt}, {"nan", false, std::nullopt},
      {"1e999", false, std::nullopt}, {"1 2", false, std::nullopt}, {"1,5,5", true, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TableNumber(c.Text, c.DecimalComma), c.Value) << '"' << c.Text << '"';
}

}  // namespace
}  // namespace lenta
