/*
 * Fills a buffer from a given offset, out of a file or out of memory. Neither source keeps a
 * position between calls.
 */
#include "data/ByteSource.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace lenta {

ByteSource::Read FileBytes::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
  Read read;
  // pread may return less than asked, so it is repeated until the buffer is full, the file ends or
  // a read fails; bytes read before a failure still count.
  while (read.Bytes < size) {
    const std::uint64_t at = offset + read.Bytes;
    // An offset that off_t cannot hold is treated as the end of the input, with Errno 0.
    if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return read;
    const ssize_t n = ::pread(fd_, buffer + read.Bytes, size - read.Bytes, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      read.Errno = errno;
      return read;
    }
    if (n == 0) return read;
    read.Bytes += static_cast<std::size_t>(n);
  }
  return read;
}

ByteSource::Read MemoryBytes::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
  Read read;
  // Keeps the subtraction below from wrapping. With 10 bytes, offset 8 and size 4, 2 bytes are
  // copied.
  if (offset >= bytes_.size()) return read;
  const std::size_t left = bytes_.size() - static_cast<std::size_t>(offset);
  read.Bytes = size < left ? size : left;
  std::memcpy(buffer, bytes_.data() + offset, read.Bytes);
  return read;
}

}  // namespace lenta
