#pragma once
#include <string>
#include <string_view>

namespace lenta::cli {

// A file written through a temporary file in the same folder and renamed
// into place by Commit, so that a failure at any point leaves no file (and
// an existing file untouched). Errors throw Error with the system's
// input/output message.
class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  std::string path_;
  std::string tempPath_;
  int fd_ = -1;
};

// Writes all bytes to a descriptor, retrying short writes; throws Error.
void WriteAll(int fd, std::string_view bytes);

}  // namespace lenta::cli
