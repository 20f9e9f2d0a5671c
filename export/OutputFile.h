#pragma once
// Every file lenta writes goes through an OutputFile, which decides from
// what the path names how it may be written:
// - a regular file, or a name that does not exist yet, is written whole or
//   not at all: the bytes go to an unnamed temporary file in the same folder
//   (or, where the file system has none, to a hidden one named
//   kTemporaryPrefix + six characters), which Commit puts in place;
// - a symbolic link is followed, and its target is written by these rules;
// - a FIFO, a character device and "-" (standard output) are written
//   straight, in order;
// - a directory, a block device, a socket, a symbolic link loop and the
//   recording being read are refused.
// Every failure throws Error.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace lenta {

// The name of a temporary output file begins with this; a file of that name
// is left behind only when its writer is killed outright (SIGKILL) while the
// output is being put in place or where unnamed temporary files are missing.
inline constexpr std::string_view kTemporaryPrefix = ".lenta-tmp-";

// The path that means standard output.
inline constexpr std::string_view kStandardOutputPath = "-";

class OutputFile {
 public:
  enum class Temporary {
    Unnamed,  // an unnamed file where the kernel offers one, else a hidden one
    Hidden,   // always a hidden named file (tests of that path)
  };

  // Opens the output that `path` names. `recording`, when not empty, is the
  // file the command reads; an output that is the same file is refused.
  explicit OutputFile(const std::string& path, const std::string& recording = {},
                      Temporary temporary = Temporary::Unnamed);
  // An output that was not committed leaves nothing: the temporary file goes.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes);
  // Writes what is buffered and puts the file in place.
  void Commit();

  // Whether the bytes go straight to what the path names.
  bool Straight() const { return straight_; }

 private:
  void Flush();
  void OpenTemporary(Temporary temporary, mode_t mode);
  void Discard() noexcept;

  std::string path_;    // where the file goes, symbolic links followed
  std::string folder_;  // the folder of path_, for the temporary file
  std::string hidden_;  // the hidden temporary file, while one exists
  bool straight_ = false;
  bool ownsFd_ = true;
  bool unnamed_ = false;
  bool existed_ = false;
  int fd_ = -1;
  std::string buffer_;
};

// A file a command reads, and how a refusal to replace it names it ("the
// recording").
struct ReadFile {
  std::string Path;
  std::string Name;
};

// Throws the refusal "the output would replace NAME" when the output that
// `path` names is one of the files read; an OutputFile does the same for
// its one recording. A command that reads several files calls it before
// opening the output.
void RefuseToReplace(const std::string& path, const std::vector<ReadFile>& read);

// Removes the hidden temporary files of the outputs being written when the
// process gets SIGINT, SIGTERM or SIGHUP, then ends it by that signal as it
// would have ended. Programs that write outputs call it once at start.
void RemoveTemporaryFilesOnSignals();

// Writes all bytes to a descriptor, retrying short writes; throws Error.
void WriteAll(int fd, std::string_view bytes);

}  // namespace lenta
