// The calibration file's reader on arbitrary text. A text is either refused
// with one of the calibration file's messages naming one of its lines, or
// read into a table that the writer writes and the reader reads back to the
// same places and kilometres, in the same form, whose text written again is
// the same bytes. The places are then looked up in a small run and made into
// the calibration's function, which refuses them or gives, along a walk,
// the same kilometres and distances with a cursor as without.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/CalibrationFile.h"
#include "data/Error.h"
#include "data/Loader.h"

namespace {

using lenta::CalibrationTable;
using lenta::Extended;
using lenta::MessageId;

[[noreturn]] void Fail(const char* what, size_t size) {
  std::fprintf(stderr, "fuzz_calibration: %s (input of %zu bytes)\n", what, size);
  std::abort();
}

// Six samples from 23:59:57, the clock passing midnight, 250 m apart with
// one step back.
constexpr std::string_view kRun =
    "0#10#23#59#57#0#0\n"
    "250#10#23#59#58#0#0\n"
    "500#10#23#59#59#0#0\n"
    "400#10#0#0#0#0#0\n"
    "750#10#0#0#1#0#0\n"
    "1000#10#0#0#2#0#0\n";

const lenta::Run& SmallRun() {
  static const lenta::Run run = lenta::LoadRecordingBytes(kRun);
  return run;
}

// The file's own faults, a place given twice or points out of order among
// them, are found as it is read, before any run.
bool IsFileMessage(MessageId id) {
  return id == MessageId::CalibrationHeaderMissing || id == MessageId::CalibrationHeaderWrong ||
         id == MessageId::CalibrationTwoFields || id == MessageId::CalibrationNotAPlace ||
         id == MessageId::CalibrationNotAKilometre || id == MessageId::CalibrationPointTwice ||
         id == MessageId::CalibrationOutOfOrder;
}

bool IsFunctionMessage(MessageId id) {
  return id == MessageId::CalibrationOutsideRun || id == MessageId::CalibrationEmpty ||
         id == MessageId::CalibrationPointTwice || id == MessageId::CalibrationOutOfOrder;
}

template <class Number>
bool Same(Number a, Number b) {
  return a == b && std::signbit(a) == std::signbit(b);
}

bool SameTable(const CalibrationTable& a, const CalibrationTable& b) {
  if (a.Kind != b.Kind || a.Spreadsheet != b.Spreadsheet || a.Entries.size() != b.Entries.size()) return false;
  for (size_t i = 0; i < a.Entries.size(); ++i) {
    const lenta::CalibrationEntry &x = a.Entries[i], &y = b.Entries[i];
    if (x.Kind != y.Kind || x.Sample != y.Sample || x.SecondsOfDay != y.SecondsOfDay || !Same(x.Metres, y.Metres) ||
        !Same(x.Km, y.Km))
      return false;
  }
  return true;
}

void CheckFunction(const CalibrationTable& table, bool countUp, size_t size) {
  std::shared_ptr<const lenta::Calibration> calibration;
  try {
    calibration = lenta::CalibrationOf(table, SmallRun(), countUp);
  } catch (const lenta::Error& e) {
    if (!IsFunctionMessage(e.Id())) Fail("a calibration refused with another message", size);
    return;
  }
  // Through the points and beyond either end, forward and back.
  std::vector<Extended> metres{-1e6L, 1e6L};
  for (const lenta::CalibrationPoint& p : calibration->Points()) {
    metres.insert(metres.end(), {p.Metres, p.Metres - 0.5L, p.Metres + 0.5L});
  }
  std::sort(metres.begin(), metres.end());
  std::vector<Extended> walk(metres);
  walk.insert(walk.end(), metres.rbegin(), metres.rend());
  lenta::Calibration::Cursor kmCursor, metresCursor;
  for (Extended m : walk) {
    const Extended km = calibration->KmAt(m);
    if (!Same(calibration->KmAt(m, kmCursor), km)) Fail("KmAt with a cursor differs", size);
    if (!std::isfinite(km)) continue;
    if (!Same(calibration->MetresAt(km, metresCursor), calibration->MetresAt(km)))
      Fail("MetresAt with a cursor differs", size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CalibrationTable table;
  try {
    table = lenta::ParseCalibration(text);
  } catch (const lenta::Error& e) {
    const int64_t lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (!IsFileMessage(e.Id())) Fail("a refusal with another message", size);
    if (e.Line() < 1 || e.Line() > lines) Fail("a refusal naming no line of the text", size);
    return 0;
  }
  for (const lenta::CalibrationEntry& entry : table.Entries) {
    if (entry.Kind != table.Kind) Fail("an entry of another kind than its table", size);
    if (entry.Line < 2) Fail("an entry on the header's line", size);
  }
  const std::string written = lenta::CalibrationText(table);
  CalibrationTable again;
  try {
    again = lenta::ParseCalibration(written);
  } catch (const lenta::Error& e) {
    std::fprintf(stderr, "%s, line %lld\n%s", e.Message().c_str(), static_cast<long long>(e.Line()),
                 written.c_str());
    Fail("the reader refuses what the writer wrote", size);
  }
  if (!SameTable(table, again)) Fail("a table written and read back differs", size);
  if (lenta::CalibrationText(again) != written) Fail("a table read back is written otherwise", size);
  CheckFunction(table, size > 0 && data[0] % 2 == 0, size);
  return 0;
}
