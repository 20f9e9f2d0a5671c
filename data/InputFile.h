#pragma once
// A file the program reads, opened by name: a recording or a limits table.
#include <cstddef>
#include <string>

namespace lenta {

class InputFile {
 public:
  // Opens the file for reading. Throws Error with the system's input/output
  // message; an empty name, or one with a NUL inside, names no file the
  // system could open, and a directory is refused.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int Fd() const { return fd_; }
  // The size of a regular file, 0 for a stream, whose size is not known.
  std::size_t KnownSize() const { return knownSize_; }

 private:
  int fd_ = -1;
  std::size_t knownSize_ = 0;
};

// The whole of a file that is meant to be small. Throws Error; a file of
// more than maxBytes is refused as a limit of the program, without reading
// past it.
std::string ReadSmallFile(const std::string& path, std::size_t maxBytes);

}  // namespace lenta
