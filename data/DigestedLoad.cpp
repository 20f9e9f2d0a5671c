#include "data/DigestedLoad.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

#include "data/ByteSource.h"
#include "data/Error.h"
#include "data/InputFile.h"
#include "data/LineReader.h"
#include "data/LoadProgress.h"
#include "data/ParallelLoader.h"
#include "data/SampleLimit.h"

namespace lenta {

namespace {

// The bytes the digest of a parallel load reads at a time.
constexpr std::size_t kDigestBlock = std::size_t{1} << 20;

// Takes the SHA-256 of a whole file on a thread of its own, reading it by
// offset beside the load.
class FileDigest {
 public:
  explicit FileDigest(int fd) : fd_(fd), thread_([this] { Digest(); }) {}
  ~FileDigest() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
  }
  FileDigest(const FileDigest&) = delete;
  FileDigest& operator=(const FileDigest&) = delete;

  // Waits for the digest; throws the error of a failed read.
  Sha256::Digest Finish() {
    thread_.join();
    if (errno_ != 0) throw Error::FromErrno(errno_);
    return digest_;
  }
  std::uint64_t Bytes() const { return bytes_; }

 private:
  void Digest() {
    Sha256 hash;
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kDigestBlock);
    for (;;) {
      if (stop_.load(std::memory_order_relaxed)) return;
      const ssize_t n = ::pread(fd_, buffer.get(), kDigestBlock, static_cast<off_t>(bytes_));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        errno_ = errno;
        return;
      }
      if (n == 0) break;
      hash.Add({buffer.get(), static_cast<std::size_t>(n)});
      bytes_ += static_cast<std::uint64_t>(n);
    }
    digest_ = hash.Finish();
  }

  const int fd_;
  std::atomic<bool> stop_{false};
  std::uint64_t bytes_ = 0;
  int errno_ = 0;
  Sha256::Digest digest_{};
  std::thread thread_;  // last: it starts once the rest is set up
};

}  // namespace

DigestedRun LoadDigestedRecordingFile(const std::string& path, LoadProgress* progress, int threads) {
  const InputFile file(path);
  // One thread takes the digest, the others load.
  const int loaders = LoadThreadsFor(threads - 1, file.KnownSize());
  if (loaders > 1) {
    FileDigest digest(file.Fd());
    const std::uint64_t before = progress != nullptr ? progress->BytesRead() : 0;
    DigestedRun digested{LoadRecordingInParallel(FileBytes(file.Fd()), file.KnownSize(),
                                                 ParallelLoadFor(loaders, file.KnownSize()), MaxSamples(), progress)};
    digested.Digest = digest.Finish();
    // The bytes after an end-of-file mark, which the load does not read.
    if (progress != nullptr) {
      const std::uint64_t loaded = progress->BytesRead() - before;
      if (digest.Bytes() > loaded) progress->Read(static_cast<std::size_t>(digest.Bytes() - loaded));
    }
    return digested;
  }
  Sha256 hash;
  LineReader reader(file.Fd());
  reader.ReportTo(progress);
  reader.ObserveBlocks([&hash](std::string_view block) { hash.Add(block); });
  DigestedRun digested{LoadRecording(reader, file.KnownSize(), MaxSamples())};
  // The loader stops at an end-of-file mark; the bytes after it are the
  // file's all the same.
  char buffer[LineReader::kDefaultBlockSize / 4];
  for (;;) {
    const ssize_t n = ::read(file.Fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error::FromErrno(errno);
    if (n == 0) break;
    if (progress != nullptr) progress->Read(static_cast<size_t>(n));
    hash.Add({buffer, static_cast<size_t>(n)});
  }
  digested.Digest = hash.Finish();
  return digested;
}

DigestedRun LoadDigestedRecordingBytes(std::string_view bytes) {
  Sha256 hash;
  hash.Add(bytes);
  return {LoadRecordingBytes(bytes), hash.Finish()};
}

}  // namespace lenta
