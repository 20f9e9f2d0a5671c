#include "export/OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/Error.h"

namespace lenta {
namespace {

// Symbolic links followed before a path counts as a loop, as the kernel does.
constexpr int kMaxLinks = 40;
// Bytes gathered before a write to the descriptor.
constexpr size_t kBufferSize = 64 * 1024;
// The signals on which hidden temporary files are removed.
constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

Error Refused(MessageId id, std::string_view what, std::string subject = {}) {
  Error error(ErrorKind::InOut, std::string(what));
  error.SetId(id, std::move(subject));
  return error;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The hidden temporary files that exist now, for the signal handler. A slot
// is taken before its file is made and freed after the file has gone or
// been renamed, so the handler may at worst try to remove a name that does
// not exist. A slot is taken before its name is written and shown to the
// handler only once the name is whole.
enum SlotState : int { kSlotFree, kSlotFilling, kSlotReady };
struct HiddenSlot {
  std::atomic<int> State{kSlotFree};
  char Path[PATH_MAX] = {};
};
std::array<HiddenSlot, 8> gHidden;

HiddenSlot* ClaimSlot(const std::string& path) {
  if (path.size() >= PATH_MAX) return nullptr;
  for (HiddenSlot& slot : gHidden) {
    int expected = kSlotFree;
    if (!slot.State.compare_exchange_strong(expected, kSlotFilling, std::memory_order_acquire)) continue;
    std::memcpy(slot.Path, path.c_str(), path.size() + 1);
    slot.State.store(kSlotReady, std::memory_order_release);
    return &slot;
  }
  return nullptr;
}

void FreeSlot(const std::string& path) {
  for (HiddenSlot& slot : gHidden) {
    if (slot.State.load(std::memory_order_acquire) == kSlotReady && path == slot.Path) {
      slot.State.store(kSlotFree, std::memory_order_release);
      return;
    }
  }
}

extern "C" void RemoveHiddenAndExit(int signal) {
  for (HiddenSlot& slot : gHidden) {
    if (slot.State.load(std::memory_order_acquire) == kSlotReady) ::unlink(slot.Path);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

std::string HiddenName(const std::string& folder) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 random{std::random_device{}()};
  std::string name = folder + "/" + std::string(kTemporaryPrefix);
  for (int i = 0; i < 6; ++i) name += kChars[random() % (sizeof kChars - 1)];
  return name;
}

// What a path names once its symbolic links are followed.
struct Target {
  std::string Path;
  bool Exists = false;
  struct stat Status {};
};

// Follows the links of `path` one by one, so that a link to a name that does
// not exist yet leads to that name.
Target Follow(const std::string& path) {
  std::string current = path;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno == ENOENT) return {current, false, {}};
      throw Error::FromErrno(errno);
    }
    if (!S_ISLNK(st.st_mode)) return {current, true, st};
    if (links == kMaxLinks) throw Refused(MessageId::OutputLinkLoop, "the output path is a loop of symbolic links");
    std::vector<char> text(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(current.c_str(), text.data(), text.size());
    if (n < 0) throw Error::FromErrno(errno);
    std::string link(text.data(), static_cast<size_t>(n));
    if (link.starts_with('/')) {
      current = std::move(link);
    } else {
      current = FolderOf(current).append("/").append(link);
    }
  }
}

// Holds back the signals whose handler removes hidden files while one is
// made or renamed, so that the handler never misses a file that exists.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kCleanedSignals) sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error::FromErrno(errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void RemoveTemporaryFilesOnSignals() {
  for (int signal : kCleanedSignals) {
    struct sigaction action {};
    action.sa_handler = RemoveHiddenAndExit;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second signal waits until the first has
    // removed the files and ended the process.
    for (int other : kCleanedSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(signal, &action, nullptr);
  }
}

void RefuseToReplace(const std::string& path, const std::vector<ReadFile>& read) {
  struct stat out {};
  const bool exists = path == kStandardOutputPath ? ::fstat(STDOUT_FILENO, &out) == 0 : ::stat(path.c_str(), &out) == 0;
  if (!exists) return;
  for (const ReadFile& file : read) {
    struct stat in {};
    if (!file.Path.empty() && ::stat(file.Path.c_str(), &in) == 0 && SameFile(out, in)) {
      throw Refused(MessageId::OutputReplacesInput, "the output would replace " + file.Name, file.Name);
    }
  }
}

OutputFile::OutputFile(const std::string& path, const std::string& recording, Temporary temporary) : path_(path) {
  if (path.empty()) throw Error::FromErrno(ENOENT);
  if (!recording.empty()) RefuseToReplace(path, {{recording, "the recording"}});
  if (path == kStandardOutputPath) {
    straight_ = true;
    ownsFd_ = false;
    fd_ = STDOUT_FILENO;
    return;
  }

  // The kernel's view of the path first: it also follows links such as
  // /dev/stdout that name an open file rather than a path.
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists) {
    if (errno == ELOOP) throw Refused(MessageId::OutputLinkLoop, "the output path is a loop of symbolic links");
    if (errno != ENOENT) throw Error::FromErrno(errno);
  } else {
    if (S_ISDIR(st.st_mode)) throw Refused(MessageId::OutputIsDirectory, "the output is a directory");
    if (S_ISBLK(st.st_mode)) throw Refused(MessageId::OutputIsBlockDevice, "the output is a block device");
    if (S_ISSOCK(st.st_mode)) throw Refused(MessageId::OutputIsSocket, "the output is a socket");
    if (!S_ISREG(st.st_mode)) {
      // A FIFO or a character device: written as it stands.
      fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) throw Error::FromErrno(errno);
      straight_ = true;
      return;
    }
  }

  const Target target = Follow(path);
  if (exists && (!target.Exists || !SameFile(target.Status, st))) {
    // A regular file that the kernel reaches through a link to an open file
    // rather than to a name (/dev/stdout of a deleted file): there is no
    // name to put a new file under, so it is written as it stands.
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) throw Error::FromErrno(errno);
    straight_ = true;
    return;
  }
  if (target.Exists && !S_ISREG(target.Status.st_mode)) {
    // The path changed under us; leave it alone.
    throw Refused(MessageId::OutputNotRegular, "the output is not a regular file");
  }
  path_ = target.Path;
  folder_ = FolderOf(path_);
  existed_ = target.Exists;
  mode_t mask = ::umask(0);
  ::umask(mask);
  OpenTemporary(temporary, 0666 & ~mask);
}

void OutputFile::OpenTemporary(Temporary temporary, mode_t mode) {
  if (temporary == Temporary::Unnamed && ::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      unnamed_ = true;
      return;
    }
    // File systems without unnamed files answer with one of these.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throw Error::FromErrno(errno);
  }
  const std::string pattern = folder_ + "/" + std::string(kTemporaryPrefix) + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const SignalsHeld held;
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) throw Error::FromErrno(errno);
  hidden_.assign(name.data());
  if (ClaimSlot(hidden_) == nullptr) {
    Discard();
    throw Error::FromErrno(ENAMETOOLONG);
  }
  // mkstemp makes the file private; give it the permissions a new file gets.
  ::fchmod(fd_, mode);
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() noexcept {
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
  fd_ = -1;
  if (!hidden_.empty()) {
    ::unlink(hidden_.c_str());
    FreeSlot(hidden_);
    hidden_.clear();
  }
}

void OutputFile::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() <= kBufferSize) {
    buffer_.append(bytes);
    return;
  }
  Flush();
  if (bytes.size() >= kBufferSize) {
    WriteAll(fd_, bytes);
  } else {
    buffer_.append(bytes);
  }
}

void OutputFile::Flush() {
  if (buffer_.empty()) return;
  if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  WriteAll(fd_, buffer_);
  buffer_.clear();
}

void OutputFile::Commit() {
  Flush();
  if (straight_) {
    const int fd = fd_;
    fd_ = -1;
    if (ownsFd_ && ::close(fd) != 0) throw Error::FromErrno(errno);
    return;
  }
  if (unnamed_) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    // A new name is linked straight into place; an existing file is replaced
    // by linking under a hidden name and renaming that over it.
    if (!existed_ && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      const int fd = fd_;
      fd_ = -1;
      if (::close(fd) != 0) throw Error::FromErrno(errno);
      return;
    }
    if (!existed_ && errno != EEXIST) throw Error::FromErrno(errno);
    const SignalsHeld held;
    for (int attempt = 0;; ++attempt) {
      std::string name = HiddenName(folder_);
      if (ClaimSlot(name) == nullptr) throw Error::FromErrno(ENAMETOOLONG);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        hidden_ = std::move(name);
        break;
      }
      const int err = errno;
      FreeSlot(name);
      if (err != EEXIST || attempt >= 100) throw Error::FromErrno(err);
    }
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw Error::FromErrno(errno);
  const SignalsHeld held;
  if (::rename(hidden_.c_str(), path_.c_str()) != 0) throw Error::FromErrno(errno);
  FreeSlot(hidden_);
  hidden_.clear();
}

}  // namespace lenta
