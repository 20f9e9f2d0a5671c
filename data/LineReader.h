#pragma once
// Cuts a byte stream into lines: a line ends at LF or CR LF; a lone CR is
// dropped and the line goes on; a 0x1A at the start of a line after the
// first ends the file; a final line end makes no empty line. Bytes are
// taken as they are.
#include <cstddef>
#include <string>
#include <string_view>

namespace lenta {

class LineReader {
 public:
  static constexpr std::size_t kDefaultBlockSize = 256 * 1024;

  // Reads from a file descriptor in fixed-size blocks; the reader does not
  // own the descriptor. Read errors throw Error::FromErrno.
  explicit LineReader(int fd, std::size_t blockSize = kDefaultBlockSize);
  // Reads from memory (tests, fuzzing).
  explicit LineReader(std::string_view bytes);

  // The next line without its end; false at the end of the file. The view
  // stays valid until the next call.
  bool Next(std::string_view& line);
  // 1-based number of the line last returned.
  long long LineNumber() const { return lineNumber_; }

 private:
  bool Fill();
  std::string_view WithoutCr(std::string_view raw);
  void AppendWithoutCr(std::string_view raw);
  int fd_ = -1;
  bool fdDone_ = false;
  std::string buffer_;   // block buffer when reading from a descriptor
  std::string_view data_;  // unread bytes
  // Whether the bytes of the current block hold a CR at all; most files
  // hold none, and their lines need no search for one.
  bool blockHasCr_ = false;
  std::string line_;     // a line that spans blocks or holds lone CRs
  bool eof_ = false;
  long long lineNumber_ = 0;
};

}  // namespace lenta
