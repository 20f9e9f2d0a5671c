#include "export/CsvFile.h"

#include <charconv>
#include <string>

#include "data/TimeText.h"
#include "export/NumberText.h"

namespace lenta {
namespace {

constexpr std::string_view kCsvHeader = "sample,time,speed_kmh,distance_m,aux,indication,step,minutes,seconds\n";
constexpr size_t kChunk = 1 << 18;
// Room for the longest row: nine fields and their separators, each field
// with the room its writer stores into (kNumberTextRoom at most).
constexpr size_t kMaxRow = 9 * 25;

// Each field has room for its longest text (a single needs 14 characters,
// a 32-bit number 10), so to_chars never fails here.
constexpr int kFieldRoom = 24;

// Every number through std::to_chars, the time included, as the export
// wrote them before it had writers of its own.
struct StdToCharsText {
  static char* Single(char* p, float value) { return std::to_chars(p, p + kFieldRoom, value).ptr; }
  static char* Unsigned(char* p, uint32_t value) { return std::to_chars(p, p + kFieldRoom, value).ptr; }
  static char* TwoDigitsAtLeast(char* p, unsigned value) {
    if (value < 10) *p++ = '0';
    return Unsigned(p, value);
  }
  static char* Time(char* p, uint16_t minutes, uint16_t seconds) {
    p = TwoDigitsAtLeast(p, minutes / 60u);
    *p++ = ':';
    p = TwoDigitsAtLeast(p, minutes % 60u);
    *p++ = ':';
    return TwoDigitsAtLeast(p, seconds);
  }
};

struct FastText {
  static char* Single(char* p, float value) { return PutShortestSingle(p, value); }
  static char* Unsigned(char* p, uint32_t value) { return PutUnsigned(p, value); }
  static char* Time(char* p, uint16_t minutes, uint16_t seconds) { return PutTime(p, minutes, seconds); }
};

// The rows are written straight into the chunk, which has room for one
// more row whenever it is below kChunk.
template <typename Text>
void WriteRows(const TLoadedRun& run, const std::function<void(std::string_view)>& sink) {
  std::string chunk(kChunk + kMaxRow, '\0');
  char* const begin = chunk.data();
  char* p = begin;
  p = std::copy(kCsvHeader.begin(), kCsvHeader.end(), p);
  for (size_t i = 1; i < run.Samples.size(); ++i) {
    const TSample& s = run.Samples[i];
    p = Text::Unsigned(p, static_cast<uint32_t>(i));
    *p++ = ',';
    p = Text::Time(p, s.Minutes, s.Seconds);
    *p++ = ',';
    p = Text::Single(p, s.Speed);
    *p++ = ',';
    p = Text::Single(p, s.Distance);
    *p++ = ',';
    p = Text::Single(p, s.AuxValue);
    *p++ = ',';
    p = Text::Unsigned(p, s.IndicationCode);
    *p++ = ',';
    p = Text::Unsigned(p, s.StepValue);
    *p++ = ',';
    p = Text::Unsigned(p, s.Minutes);
    *p++ = ',';
    p = Text::Unsigned(p, s.Seconds);
    *p++ = '\n';
    if (static_cast<size_t>(p - begin) >= kChunk) {
      sink(std::string_view(begin, static_cast<size_t>(p - begin)));
      p = begin;
    }
  }
  if (p != begin) sink(std::string_view(begin, static_cast<size_t>(p - begin)));
}

}  // namespace

void WriteCsv(const TLoadedRun& run, const std::function<void(std::string_view)>& sink, CsvNumbers numbers) {
  if (numbers == CsvNumbers::Fast) {
    WriteRows<FastText>(run, sink);
  } else {
    WriteRows<StdToCharsText>(run, sink);
  }
}

}  // namespace lenta
