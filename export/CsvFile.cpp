#include "export/CsvFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/Arith.h"
#include "data/TimeText.h"
#include "data/WorkerPool.h"
#include "export/NumberText.h"

namespace lenta {
namespace {

constexpr std::string_view kCsvHeader = "sample,time,speed_kmh,distance_m,aux,indication,step,minutes,seconds\n";
// With a calibration, the true kilometre of each sample comes last.
constexpr std::string_view kCsvHeaderWithKm =
    "sample,time,speed_kmh,distance_m,aux,indication,step,minutes,seconds,km\n";
constexpr size_t kChunk = 1 << 18;
// Room for the longest row: nine fields and their separators, each field
// with the room its writer stores into (kNumberTextRoom at most).
constexpr size_t kMaxRow = 10 * 25;
// The true kilometres written, to the metre; beyond this none is.
constexpr Extended kKmReach = 1e15L;

// The sample number as text, counted up in place, which costs less than
// writing each number anew.
class RowNumber {
 public:
  RowNumber() = default;
  // Counts on from `last`, the number of the row before the first.
  explicit RowNumber(size_t last) {
    if (last == 0) return;
    size_ = static_cast<int>(std::to_chars(digits_, digits_ + kDigits, last).ptr - digits_);
  }

  char* PutNext(char* p) {
    int i = size_ - 1;
    while (i >= 0 && digits_[i] == '9') digits_[i--] = '0';
    if (i >= 0) {
      ++digits_[i];
    } else {
      digits_[0] = '1';
      digits_[size_++] = '0';
    }
    std::memcpy(p, digits_, sizeof digits_);
    return p + size_;
  }

 private:
  // The most digits of a row number (a 32-bit count) and the room the copy
  // may take, as for the other fields.
  static constexpr int kDigits = 10;
  static_assert(kDigits <= static_cast<int>(kNumberTextRoom));
  char digits_[kDigits] = {'0'};
  int size_ = 1;
};

// A kilometre with three decimals, to the metre: "-12.345"; an empty field
// for one too large to write.
char* PutKm(char* p, Extended km) {
  if (!(std::fabs(km) < kKmReach)) return p;
  const int64_t metres = Round(km * 1000);
  uint64_t size = static_cast<uint64_t>(metres < 0 ? -metres : metres);
  if (metres < 0) *p++ = '-';
  p = std::to_chars(p, p + 20, size / 1000).ptr;
  *p++ = '.';
  const unsigned rest = static_cast<unsigned>(size % 1000);
  *p++ = static_cast<char>('0' + rest / 100);
  *p++ = static_cast<char>('0' + rest / 10 % 10);
  *p++ = static_cast<char>('0' + rest % 10);
  return p;
}

// Writes the row of sample `s` at `p`, which has room for kMaxRow bytes,
// with its true kilometre when there is a calibration.
char* PutRow(char* p, RowNumber& number, const TSample& s, const Calibration* trueKm) {
  p = number.PutNext(p);
  *p++ = ',';
  p = PutTime(p, s.Minutes, s.Seconds);
  *p++ = ',';
  p = PutShortestSingle(p, s.Speed);
  *p++ = ',';
  p = PutShortestSingle(p, s.Distance);
  *p++ = ',';
  p = PutShortestSingle(p, s.AuxValue);
  *p++ = ',';
  p = PutUnsigned(p, s.IndicationCode);
  *p++ = ',';
  p = PutUnsigned(p, s.StepValue);
  *p++ = ',';
  p = PutUnsigned(p, s.Minutes);
  *p++ = ',';
  p = PutUnsigned(p, s.Seconds);
  if (trueKm) {
    *p++ = ',';
    p = PutKm(p, trueKm->KmAt(s.Distance));
  }
  *p++ = '\n';
  return p;
}

// The rows are written straight into the chunk, which has room for one
// more row whenever it is below kChunk.
void WriteRowsFast(const Run& run, const std::function<void(std::string_view)>& sink,
                   const Calibration* trueKm = nullptr) {
  std::string chunk(kChunk + kMaxRow, '\0');
  char* const begin = chunk.data();
  const std::string_view header = trueKm ? kCsvHeaderWithKm : kCsvHeader;
  char* p = std::copy(header.begin(), header.end(), begin);
  RowNumber number;
  for (size_t i = 1; i < run.Samples.size(); ++i) {
    p = PutRow(p, number, run.Samples[i], trueKm);
    if (static_cast<size_t>(p - begin) >= kChunk) {
      sink(std::string_view(begin, static_cast<size_t>(p - begin)));
      p = begin;
    }
  }
  if (p != begin) sink(std::string_view(begin, static_cast<size_t>(p - begin)));
}

// Rows of a block of the export on several threads, some 400 kB of text.
constexpr size_t kBlockRows = size_t{1} << 13;

// The rows in blocks, each written on one of the threads into a buffer of
// its own, a round of blocks at a time: while one round is written, the
// sink takes the round before, in order, on one thread at a time.
void WriteRowsInParallel(const Run& run, const std::function<void(std::string_view)>& sink, int threads,
                         const Calibration* trueKm) {
  const size_t rows = run.Samples.size() - 1;
  const size_t blocks = (rows + kBlockRows - 1) / kBlockRows;
  WorkerPool pool(threads);
  const size_t round = static_cast<size_t>(pool.Threads());
  struct Block {
    std::unique_ptr<char[]> Text = std::make_unique_for_overwrite<char[]>(kBlockRows * kMaxRow);
    size_t Size = 0;
  };
  // Two rounds of buffers: one being written, one being handed on.
  std::vector<Block> buffers(2 * std::min(round, blocks));
  auto format = [&](size_t block, Block& into) {
    const size_t first = block * kBlockRows + 1;
    const size_t last = std::min(first + kBlockRows, rows + 1);
    RowNumber number(first - 1);
    char* p = into.Text.get();
    for (size_t i = first; i < last; ++i) p = PutRow(p, number, run.Samples[i], trueKm);
    into.Size = static_cast<size_t>(p - into.Text.get());
  };
  auto handOn = [&](size_t count, size_t set) {
    for (size_t k = 0; k < count; ++k) {
      const Block& block = buffers[set * round + k];
      sink(std::string_view(block.Text.get(), block.Size));
    }
  };
  sink(trueKm ? kCsvHeaderWithKm : kCsvHeader);
  size_t pending = 0;  // blocks of the round before, still to be handed on
  for (size_t first = 0, r = 0; first < blocks; first += round, ++r) {
    const size_t count = std::min(round, blocks - first);
    const size_t set = r % 2;
    pool.Run(count + (pending > 0), [&](size_t part) {
      if (pending > 0 && part == count) {
        handOn(pending, 1 - set);
      } else {
        format(first + part, buffers[set * round + part]);
      }
    });
    pending = count;
    if (first + count >= blocks) handOn(count, set);
  }
}

// The writer as it was before the export had number writers of its own:
// std::to_chars for every number, the time included, each row copied into
// the chunk.
namespace with_to_chars {

// Each field has room for its longest text (a single needs 14 characters,
// a 64-bit number 20), so to_chars never fails here.
constexpr int kFieldRoom = 24;

char* PutFloat(char* p, float value) { return std::to_chars(p, p + kFieldRoom, value).ptr; }

char* PutUnsigned(char* p, unsigned long long value) { return std::to_chars(p, p + kFieldRoom, value).ptr; }

char* PutTwoDigitsAtLeast(char* p, unsigned value) {
  if (value < 10) *p++ = '0';
  return std::to_chars(p, p + 5, value).ptr;
}

char* PutTime(char* p, uint16_t minutes, uint16_t seconds) {
  p = PutTwoDigitsAtLeast(p, minutes / 60u);
  *p++ = ':';
  p = PutTwoDigitsAtLeast(p, minutes % 60u);
  *p++ = ':';
  return PutTwoDigitsAtLeast(p, seconds);
}

void WriteRows(const Run& run, const std::function<void(std::string_view)>& sink) {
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

}  // namespace with_to_chars
}  // namespace

void WriteCsv(const Run& run, const std::function<void(std::string_view)>& sink, int threads,
              const Calibration* trueKm) {
  const size_t rows = run.Samples.empty() ? 0 : run.Samples.size() - 1;
  if (threads > 1 && rows > kBlockRows) {
    WriteRowsInParallel(run, sink, threads, trueKm);
  } else {
    WriteRowsFast(run, sink, trueKm);
  }
}

void WriteCsv(const Run& run, const std::function<void(std::string_view)>& sink, CsvNumbers numbers) {
  if (numbers == CsvNumbers::Fast) {
    WriteRowsFast(run, sink);
  } else {
    with_to_chars::WriteRows(run, sink);
  }
}

}  // namespace lenta
