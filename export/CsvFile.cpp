#include "export/CsvFile.h"

#include <charconv>
#include <string>

#include "data/TimeText.h"

namespace lenta {
namespace {

constexpr std::string_view kCsvHeader = "sample,time,speed_kmh,distance_m,aux,indication,step,minutes,seconds\n";
constexpr size_t kChunk = 1 << 18;
// Room for the longest row: nine fields and their separators.
constexpr size_t kMaxRow = 9 * 25;

// Each field has room for its longest text (a single needs 15 characters,
// a 64-bit number 20), so to_chars never fails here.
constexpr int kFieldRoom = 24;

char* PutFloat(char* p, float value) { return std::to_chars(p, p + kFieldRoom, value).ptr; }

char* PutUnsigned(char* p, unsigned long long value) { return std::to_chars(p, p + kFieldRoom, value).ptr; }

}  // namespace

void WriteCsv(const LoadedRun& run, const std::function<void(std::string_view)>& sink) {
  std::string chunk;
  chunk.reserve(kChunk + kMaxRow);
  chunk.append(kCsvHeader);
  char row[kMaxRow];
  for (size_t i = 1; i < run.Samples.size(); ++i) {
    const TSample& s = run.Samples[i];
    char* p = PutUnsigned(row, i);
    *p++ = ',';
    p = PutTime(p, s.Minutes, s.Seconds);
    *p++ = ',';
    p = PutFloat(p, s.Speed);
    *p++ = ',';
    p = PutFloat(p, s.Distance);
    *p++ = ',';
    p = PutFloat(p, s.AuxValue);
    *p++ = ',';
    p = PutUnsigned(p, s.IndicationCode);
    *p++ = ',';
    p = PutUnsigned(p, s.StepValue);
    *p++ = ',';
    p = PutUnsigned(p, s.Minutes);
    *p++ = ',';
    p = PutUnsigned(p, s.Seconds);
    *p++ = '\n';
    chunk.append(row, static_cast<size_t>(p - row));
    if (chunk.size() >= kChunk) {
      sink(chunk);
      chunk.clear();
    }
  }
  if (!chunk.empty()) sink(chunk);
}

}  // namespace lenta
