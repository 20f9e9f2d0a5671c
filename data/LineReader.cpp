#include "data/LineReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "data/Error.h"
#include "data/FindLineFeed.h"
#include "data/LoadProgress.h"

namespace lenta {

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kEndOfFileMark = '\x1A';

const char* Find(std::string_view bytes, char c) {
  if (bytes.empty()) return nullptr;
  return static_cast<const char*>(std::memchr(bytes.data(), c, bytes.size()));
}
}  // namespace

LineReader::LineReader(int fd, std::size_t blockSize) : fd_(fd), buffer_(blockSize > 0 ? blockSize : 1, '\0') {}

LineReader::LineReader(std::string_view bytes) : data_(bytes), blockHasCr_(Find(bytes, kCarriageReturn) != nullptr) {}

LineReader::LineReader(std::string_view bytes, std::size_t blockSize)
    : buffer_(blockSize > 0 ? blockSize : 1, '\0'), blocks_(bytes) {}

bool LineReader::Fill() {
  std::size_t size = 0;
  if (fd_ >= 0) {
    if (fdDone_) return false;
    ssize_t n;
    do {
      n = ::read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw Error::FromErrno(errno);
    if (n == 0) {
      fdDone_ = true;
      return false;
    }
    size = static_cast<std::size_t>(n);
  } else {
    if (blocks_.empty()) return false;
    size = std::min(buffer_.size(), blocks_.size());
    std::memcpy(buffer_.data(), blocks_.data(), size);
    blocks_.remove_prefix(size);
  }
  if (progress_ != nullptr) progress_->Read(size);
  data_ = std::string_view(buffer_.data(), size);
  blockHasCr_ = Find(data_, kCarriageReturn) != nullptr;
  if (observer_) observer_(data_);
  return true;
}

// The length of a part of a line from the current block once its carriage
// returns are dropped.
std::size_t LineReader::KeptLength(std::string_view raw) const {
  if (!blockHasCr_) return raw.size();
  return raw.size() - static_cast<std::size_t>(std::count(raw.begin(), raw.end(), kCarriageReturn));
}

Error LineReader::LineTooLongError(long long line) {
  Error error(ErrorKind::Limit, "Line too long (over " + std::to_string(kMaxLineLength) + " bytes).");
  error.SetLine(line);
  error.SetId(MessageId::LineTooLong, std::to_string(kMaxLineLength));
  return error;
}

void LineReader::LineTooLong() {
  eof_ = true;
  throw LineTooLongError(lineNumber_ + 1);
}

// A carriage return directly before the line feed belongs to the line end;
// any other one is dropped. So no carriage return is ever part of a line.
// The line is refused before it grows beyond the limit.
void LineReader::AppendWithoutCr(std::string_view raw) {
  if (line_.size() + KeptLength(raw) > kMaxLineLength) LineTooLong();
  while (const char* cr = Find(raw, kCarriageReturn)) {
    const std::size_t at = static_cast<std::size_t>(cr - raw.data());
    line_.append(raw.data(), at);
    raw.remove_prefix(at + 1);
  }
  line_.append(raw);
}

std::string_view LineReader::WithoutCr(std::string_view raw) {
  if (!blockHasCr_) return raw;
  const char* cr = Find(raw, kCarriageReturn);
  if (cr == nullptr) return raw;
  if (cr == raw.data() + raw.size() - 1) return raw.substr(0, raw.size() - 1);
  line_.clear();
  AppendWithoutCr(raw);
  return line_;
}

// Every line returned is followed in memory by the line feed that ended it,
// the carriage return before that line feed, or the NUL after line_'s text;
// the loader's parser relies on it (data/TerminatedLine.h).
bool LineReader::Next(std::string_view& line) {
  if (eof_) return false;
  if (data_.empty() && !Fill()) {
    eof_ = true;
    return false;
  }
  if (lineNumber_ > 0 && data_.front() == kEndOfFileMark) {
    eof_ = true;
    return false;
  }

  if (const char* lf = FindLineFeed(data_)) {
    const std::size_t length = static_cast<std::size_t>(lf - data_.data());
    const std::string_view raw = data_.substr(0, length);
    if (length > kMaxLineLength && KeptLength(raw) > kMaxLineLength) LineTooLong();
    data_.remove_prefix(length + 1);
    ++lineNumber_;
    line = WithoutCr(raw);
    return true;
  }

  // The line runs on into the next block, or is the last line of the file.
  line_.clear();
  AppendWithoutCr(data_);
  data_ = {};
  while (Fill()) {
    if (const char* lf = FindLineFeed(data_)) {
      const std::size_t length = static_cast<std::size_t>(lf - data_.data());
      AppendWithoutCr(data_.substr(0, length));
      data_.remove_prefix(length + 1);
      ++lineNumber_;
      line = line_;
      return true;
    }
    AppendWithoutCr(data_);
    data_ = {};
  }
  eof_ = true;
  ++lineNumber_;
  line = line_;
  return true;
}

}  // namespace lenta
