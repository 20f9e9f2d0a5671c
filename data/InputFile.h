#pragma once
// A file the program reads, opened by name: a recording or a limits table.
#include <cstddef>
#include <cstdint>
#include <string>

namespace lenta {

// What a file opened by name may be. A file the user names may be a pipe or
// a device; one the program finds by itself (the review beside a
// recording) or that another file names (a review's limits file) is read
// only when it is a regular file, so that a FIFO put there never makes the
// program wait for a writer.
enum class FileKinds : uint8_t { Any, RegularOnly };

class InputFile {
 public:
  // Opens the file for reading. Throws Error with the system's input/output
  // message; an empty name, or one with a NUL inside, names no file the
  // system could open, and a directory is refused; with RegularOnly,
  // anything but a regular file is refused (MessageId::InputNotRegular)
  // without waiting on it.
  explicit InputFile(const std::string& path, FileKinds kinds = FileKinds::Any);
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
std::string ReadSmallFile(const std::string& path, std::size_t maxBytes, FileKinds kinds = FileKinds::Any);

}  // namespace lenta
