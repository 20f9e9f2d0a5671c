/*
 * Opens a named input as a descriptor owned by the object, and reads small files whole through it.
 * The kind of file is judged from the open descriptor, not the name, so the check and the later
 * reads concern the same file.
 */
#include "data/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "data/Error.h"

namespace lenta {

InputFile::InputFile(const std::string& path, FileKinds kinds) {
  // c_str() would end at an inner NUL and open a different, shorter name.
  if (path.empty() || path.find('\0') != std::string::npos) throw Error::FromErrno(EINVAL);
  const bool regularOnly = kinds == FileKinds::RegularOnly;
  // Opening a FIFO waits for its writer unless it is opened non-blocking.
  const int flags = O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK | O_NOCTTY : 0);
  do {
    fd_ = ::open(path.c_str(), flags);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) throw Error::FromErrno(errno);
  struct stat info {};
  // A throwing constructor never reaches the destructor, so each refusal below closes fd_ itself.
  if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
    // Taken before close, which may change errno; after a failed fstat the zeroed info is no
    // directory.
    const int err = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd_);
    throw Error::FromErrno(err);
  }
  if (regularOnly) {
    if (!S_ISREG(info.st_mode)) {
      ::close(fd_);
      Error error(ErrorKind::InOut, "not a regular file");
      error.SetId(MessageId::InputNotRegular);
      throw error;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }
  if (S_ISREG(info.st_mode)) knownSize_ = static_cast<std::size_t>(info.st_size);
}

InputFile::~InputFile() { ::close(fd_); }

std::string ReadSmallFile(const std::string& path, std::size_t maxBytes, FileKinds kinds) {
  const InputFile file(path, kinds);
  std::string text;
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.Fd(), block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error::FromErrno(errno);
    if (n == 0) return text;
    // Checked before appending: with maxBytes 100000, 65536 bytes held and 34464 more pass, 34465
    // throw.
    if (text.size() + static_cast<std::size_t>(n) > maxBytes) {
      Error error(ErrorKind::Limit, "The file is larger than " + std::to_string(maxBytes) + " bytes");
      error.SetId(MessageId::FileTooLarge, std::to_string(maxBytes));
      throw error;
    }
    text.append(block, static_cast<std::size_t>(n));
  }
}

}  // namespace lenta
