#include "data/Error.h"

#include <cerrno>

namespace lenta {

Error Error::FromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return {ErrorKind::InOut, "File not found", 2};
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return {ErrorKind::InOut, "Invalid filename", 3};
    case EMFILE:
    case ENFILE:
      return {ErrorKind::InOut, "Too many open files", 4};
    case EACCES:
    case EPERM:
    case EISDIR:
      return {ErrorKind::InOut, "File access denied", 5};
    default:
      return {ErrorKind::InOut, "I/O error " + std::to_string(err), err};
  }
}

std::string DisplayMessage(std::string_view message) {
  std::string shown(message);
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > static_cast<unsigned char>('.')) {
    shown += '.';
  }
  return shown;
}

}  // namespace lenta
