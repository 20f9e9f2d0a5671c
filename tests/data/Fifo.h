#pragma once
// A FIFO for tests of what must never wait on one. Should the program open
// it for reading after all, the FIFO lets it go after a grace time, by
// opening its writing end and closing it at once (the reader then sees an
// empty file), so that such a fault fails its test instead of hanging it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace lenta::testing {

class Fifo {
 public:
  explicit Fifo(std::string path, std::chrono::milliseconds grace = std::chrono::seconds(5))
      : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + path_);
    releaser_ = std::thread([this, grace] {
      const auto deadline = std::chrono::steady_clock::now() + grace;
      while (!stop_) {
        if (std::chrono::steady_clock::now() >= deadline) {
          // Succeeds only while a reader has it open.
          const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          if (fd >= 0) {
            released_ = true;
            ::close(fd);
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  ~Fifo() {
    stop_ = true;
    releaser_.join();
    ::unlink(path_.c_str());
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  const std::string& Path() const { return path_; }
  // Whether a reader was found waiting on it and let go.
  bool Released() const { return released_; }

 private:
  std::string path_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> released_ = false;
  std::thread releaser_;
};

}  // namespace lenta::testing
