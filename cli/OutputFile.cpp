/*
 * Collects a file's bytes in a hidden temporary file beside the target and moves it over the
 * target on Commit. An object goes through its constructor, its Write calls and one Commit; the
 * destructor closes and removes what Commit did not finish. An fd_ of -1 and an empty tempPath_
 * mark the parts that need no more cleaning up.
 */
#include "cli/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "data/Error.h"

namespace lenta::cli {

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error::FromErrno(errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (path_.empty()) throw Error::FromErrno(ENOENT);
  size_t slash = path_.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // For out/a.pdf the template is out/.a.pdf.XXXXXX. Sharing the folder keeps the later rename
  // within one file system, which rename requires.
  tempPath_ = folder + "." + name + ".XXXXXX";
  std::vector<char> buffer(tempPath_.begin(), tempPath_.end());
  buffer.push_back('\0');
  fd_ = ::mkstemp(buffer.data());
  if (fd_ < 0) throw Error::FromErrno(errno);
  tempPath_.assign(buffer.data());
  // mkstemp makes the file private; give it the permissions a new file gets.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
}

void OutputFile::Write(std::string_view bytes) { WriteAll(fd_, bytes); }

void OutputFile::Commit() {
  int fd = fd_;
  // Cleared before the close, so that the destructor does not close the descriptor a second time
  // when close fails.
  fd_ = -1;
  if (::close(fd) != 0) throw Error::FromErrno(errno);
  if (::rename(tempPath_.c_str(), path_.c_str()) != 0) throw Error::FromErrno(errno);
  tempPath_.clear();
}

}  // namespace lenta::cli
