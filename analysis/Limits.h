#pragma once
// The speed limits along the line: rows of a kilometre range, a limit in
// km/h and an optional colour of the indication, read from a CSV file with
// the header from_km,to_km,limit_kmh and an optional fourth column colour.
// The file may also come as a spreadsheet set for a decimal comma saves it:
// a UTF-8 byte order mark, ';' between the fields and a decimal comma in
// the numbers, told by the ';' of its header.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/IndicationColour.h"
#include "data/InputFile.h"

namespace lenta {

struct LimitRow {
  double FromKm = 0;  // either end of the range may be the lower one
  double ToKm = 0;
  double LimitKmh = 0;
  // The colour the row applies to; None applies to every sample.
  IndicationColour Colour = IndicationColour::None;
};

// The lowest limit that holds at a kilometre for a colour, looked up in
// logarithmic time however many rows overlap.
class SpeedLimits {
 public:
  SpeedLimits() = default;
  explicit SpeedLimits(const std::vector<LimitRow>& rows);

  // The lowest limit of the rows whose range holds `km` (ends included) and
  // whose colour is None or `colour`; nothing when there is none.
  std::optional<double> LimitAt(double km, IndicationColour colour) const;

  // Where the last lookup ended, so that a walk along the run, whose
  // kilometres mostly stay within one stretch of rows, looks up in
  // constant time.
  struct Cursor {
    size_t Bound = 0;
  };
  std::optional<double> LimitAt(double km, IndicationColour colour, Cursor& cursor) const;

  size_t RowCount() const { return rowCount_; }

 private:
  // The slot of a kilometre: 2j + 1 for the j-th row end itself, 2j for the
  // open stretch before it, 2m after the last of the m ends.
  size_t SlotOf(double km) const;
  size_t SlotOf(double km, Cursor& cursor) const;
  std::optional<double> LimitOfSlot(size_t slot, IndicationColour colour) const;

  std::vector<double> ends_;  // every row end, sorted, once each
  // The lowest limit of each slot per colour; infinity where no row holds.
  std::array<std::vector<double>, kColourCount> lowest_;
  size_t rowCount_ = 0;
};

// Reads the rows of a limits file. A malformed line throws Error with the
// line's number as Error::Line().
std::vector<LimitRow> ParseLimits(std::string_view text);
// The same for a file; an open or read error throws Error without a line.
SpeedLimits ReadLimitsFile(const std::string& path, FileKinds kinds = FileKinds::Any);

// A limits file as it was read: its limits and the SHA-256 of its bytes, in
// 64 lowercase hexadecimal digits.
struct LimitsRead {
  SpeedLimits Limits;
  std::string Sha256Hex;
};
LimitsRead ReadLimitsFileAndDigest(const std::string& path, FileKinds kinds = FileKinds::Any);

}  // namespace lenta
