#pragma once
// Cuts a byte stream into lines: a line ends at LF or CR LF; a lone CR is
// dropped and the line goes on; a 0x1A at the start of a line after the
// first ends the file; a final line end makes no empty line. Bytes are
// taken as they are. A line longer than kMaxLineLength is an error.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace lenta {

class Error;
class LoadProgress;

class LineReader {
 public:
  static constexpr std::size_t kDefaultBlockSize = 256 * 1024;
  // The longest line, in bytes without its line end and without the
  // carriage returns that are dropped. A recording line has seven short
  // fields, so no real one comes near it; the limit keeps a stream without
  // line feeds from taking all memory.
  static constexpr std::size_t kMaxLineLength = std::size_t{1} << 20;

  // Reads from a file descriptor in fixed-size blocks; the reader does not
  // own the descriptor. Read errors throw Error::FromErrno.
  explicit LineReader(int fd, std::size_t blockSize = kDefaultBlockSize);
  // Reads from memory (tests, fuzzing).
  explicit LineReader(std::string_view bytes);
  // Reads from memory in blocks of `blockSize`, each copied into the block
  // buffer as a read from a descriptor would deliver it (tests, fuzzing).
  LineReader(std::string_view bytes, std::size_t blockSize);

  // The next line without its end; false at the end of the file. The view
  // stays valid until the next call. A line longer than kMaxLineLength
  // throws an Error of kind Limit whose Line() is the line's number.
  bool Next(std::string_view& line);
  // 1-based number of the line last returned.
  long long LineNumber() const { return lineNumber_; }

  // The error of a line longer than kMaxLineLength, `line` its number.
  static Error LineTooLongError(long long line);

  // Shows each block to `observer` as it is read from the descriptor (or
  // copied in blocks from memory), so that the bytes can be digested in the
  // same reading; a reader stopped before the end leaves the rest unread.
  void ObserveBlocks(std::function<void(std::string_view)> observer) { observer_ = std::move(observer); }
  // Adds each block's bytes to `progress` as it is read (or copied), which
  // throws LoadStopped out of Next once the load is asked to stop.
  void ReportTo(LoadProgress* progress) { progress_ = progress; }

 private:
  bool Fill();
  std::string_view WithoutCr(std::string_view raw);
  void AppendWithoutCr(std::string_view raw);
  std::size_t KeptLength(std::string_view raw) const;
  [[noreturn]] void LineTooLong();
  int fd_ = -1;
  bool fdDone_ = false;
  std::string buffer_;   // block buffer when reading from a descriptor or in blocks from memory
  std::string_view blocks_;  // bytes still to be copied into the block buffer
  std::string_view data_;  // unread bytes
  // Whether the bytes of the current block hold a CR at all; most files
  // hold none, and their lines need no search for one.
  bool blockHasCr_ = false;
  std::string line_;     // a line that spans blocks or holds lone CRs
  bool eof_ = false;
  long long lineNumber_ = 0;
  std::function<void(std::string_view)> observer_;
  LoadProgress* progress_ = nullptr;
};

}  // namespace lenta
