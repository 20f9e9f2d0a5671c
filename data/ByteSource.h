#pragma once
// An input read by offset, several parts at once from several threads: a
// regular file, or bytes in memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lenta {

class ByteSource {
 public:
  struct Read {
    std::size_t Bytes = 0;  // bytes read
    int Errno = 0;          // when fewer than asked: 0 at the end of the input, else why the read failed
  };

  virtual ~ByteSource() = default;

  // Reads `size` bytes at `offset` into `buffer`; fewer when the input ends
  // first or a read fails at `offset` + Bytes. Safe to call from several
  // threads at once.
  virtual Read ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const = 0;
};

// A file read with pread, which leaves the descriptor's position alone. The
// source does not own the descriptor.
class FileBytes final : public ByteSource {
 public:
  explicit FileBytes(int fd) : fd_(fd) {}
  Read ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const override;

 private:
  int fd_;
};

class MemoryBytes final : public ByteSource {
 public:
  explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
  Read ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const override;

 private:
  std::string_view bytes_;
};

}  // namespace lenta
