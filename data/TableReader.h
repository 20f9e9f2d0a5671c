#pragma once
// A table file as lenta reads its tables (speed limits, calibration points,
// the route): a header line of column names and a row a line, ',' between
// the fields and a decimal point in the numbers; or as a spreadsheet set for
// a decimal comma saves it, ';' between the fields and a decimal comma,
// told by a ';' in the header. A UTF-8 byte order mark before the header is
// taken. Fields and the header are trimmed of blanks and tabs; blank lines,
// and in the spreadsheet's form lines of separators alone, are no rows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/InputFile.h"
#include "data/LineReader.h"
#include "data/Utf8.h"

namespace lenta {

// A table has a line a stretch of track, a post or a beacon; far more than
// any real one is refused before it is read into memory.
inline constexpr std::size_t kMaxTableFileBytes = std::size_t{16} << 20;

inline constexpr char kSpreadsheetSeparator = ';';

class TableReader {
 public:
  // Reads the header; `text` must outlive the reader.
  explicit TableReader(std::string_view text);

  // The header, trimmed; empty when the text has no first line or a blank
  // one (line 1 in a message).
  const std::string& Header() const { return header_; }
  // Whether the file is in the spreadsheet's form: ';' and decimal commas.
  bool Spreadsheet() const { return spreadsheet_; }
  char Separator() const { return spreadsheet_ ? kSpreadsheetSeparator : ','; }
  // Whether the header is `columns`, given with ',' between the names and
  // matched with the file's separator.
  bool HeaderIs(std::string_view columns) const;
  // The names of the header's columns, trimmed, and the index of one.
  const std::vector<std::string>& Columns() const { return columns_; }
  std::optional<std::size_t> ColumnOf(std::string_view name) const;

  // Goes to the next row; false at the end. The fields stay valid until the
  // next call.
  bool Next();
  // The row's line in the file, 1-based.
  int64_t Line() const { return lines_.LineNumber(); }
  std::size_t FieldCount() const { return fields_.size(); }
  // A field of the row, trimmed; empty beyond the row's last field.
  std::string_view Field(std::size_t column) const;
  // A field as a finite number written in full in the file's decimal
  // separator, or nothing.
  std::optional<double> Number(std::size_t column) const;

 private:
  LineReader lines_;
  std::string header_;
  std::vector<std::string> columns_;
  bool spreadsheet_ = false;
  std::vector<std::string_view> fields_;
};

// A text without blanks and tabs at either end.
std::string_view TrimmedField(std::string_view text);
// A finite number written in full (IsRealNumber), its decimal separator a
// point or, with `decimalComma`, a comma or a point.
std::optional<double> TableNumber(std::string_view text, bool decimalComma);

// The bytes of a table file, at most kMaxTableFileBytes; throws Error as
// ReadSmallFile does.
std::string ReadTableFile(const std::string& path, FileKinds kinds = FileKinds::Any);

}  // namespace lenta
