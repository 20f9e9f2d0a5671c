// What an output does to what its path names: regular files are replaced
// whole or not at all, links are followed, FIFOs and devices are written as
// they stand, everything else is refused, and nothing is left behind.
#include "export/OutputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/sysmacros.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "data/Error.h"
#include "tests/data/TempDir.h"

namespace lenta {
namespace {

namespace fs = std::filesystem;
using Temporary = OutputFile::Temporary;

// Opens the path by name, so links are followed, and a path that cannot be opened gives an empty
// string instead of an error. On a FIFO it waits for a writer and returns only when the write end
// is closed, which is why the FIFO test runs it in a thread of its own.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every entry of the folder, with what it is: "name" for a regular file,
// "name -> target" for a link, "name|" for a FIFO, "name/" for a folder.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // symlink_status looks at the entry itself, so links that lead nowhere, such as loop1 and
    // loop2 in the refusal test, are listed with their targets instead of failing.
    const fs::file_status st = entry.symlink_status();
    if (fs::is_symlink(st)) name += " -> " + fs::read_symlink(entry.path()).string();
    if (fs::is_fifo(st)) name += "|";
    if (fs::is_directory(st)) name += "/";
    if (fs::is_socket(st)) name += "=";
    names.push_back(name);
  }
  // Folders are read in no fixed order, so comparing whole lists needs the sort. The signal test
  // also counts on it to find the leftover temporary file ahead of out.png.
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the whole life of an output in one call. An Error from any step passes through, and an
// OutputFile already built is destroyed on the way, so callers may inspect the folder in their
// catch blocks.
void WriteOutput(const std::string& path, std::string_view bytes, const std::string& recording = {},
                 Temporary temporary = Temporary::Unnamed) {
  OutputFile file(path, recording, temporary);
  file.Write(bytes);
  file.Commit();
}

// The parameter picks the kind of temporary file, so each TEST_P body runs once per kind, every
// time with a fresh folder in dir_.
class OutputFileTest : public ::testing::TestWithParam<Temporary> {
 protected:
  std::string P(const std::string& name) const { return (dir_.Path() / name).string(); }
  testing::TempDir dir_;
};

// Paths that lead to a regular file, existing or not: the bytes end up in
// that file and the folder holds nothing else.
struct ReplacedCase {
  const char* name;
  std::function<void(const testing::TempDir&)> setup;
  // Null, as is `written`, for the name of 255 characters, which is built at run time; `entries`
  // is then ignored.
  const char* path;      // inside the folder
  const char* written;   // the file that receives the bytes
  std::vector<std::string> entries;
};

TEST_P(OutputFileTest, RegularFilesAndLinksToThemAreWrittenWhole) {
  // 255 bytes is the longest file name Linux allows, so a temporary name made by adding to the
  // output's own name could not be created here. The refusal test takes 256, one too many.
  const std::string longName(255, 'n');
  const std::vector<ReplacedCase> cases = {
      {"new file", [](auto&) {}, "out.csv", "out.csv", {"out.csv"}},
      {"existing file", [](auto& d) { d.Write("out.csv", "old bytes, longer than the new ones"); }, "out.csv",
       "out.csv", {"out.csv"}},
      {"link to a file",
       [](auto& d) {
         d.Write("real.csv", "old");
         fs::create_symlink("real.csv", d.Path() / "link.csv");
       },
       "link.csv", "real.csv", {"link.csv -> real.csv", "real.csv"}},
      {"link to a link to a missing file",
       [](auto& d) {
         fs::create_directory(d.Path() / "sub");
         // Each relative target counts from the folder that holds the link: link.csv leads to
         // sub/next, whose ../made.csv leads back out of sub. The file must therefore appear
         // beside link.csv, and both links must remain.
         fs::create_symlink("sub/next", d.Path() / "link.csv");
         fs::create_symlink("../made.csv", d.Path() / "sub" / "next");
       },
       "link.csv", "made.csv", {"link.csv -> sub/next", "made.csv", "sub/"}},
      {"longest name", [](auto&) {}, nullptr, nullptr, {}},
  };
  for (const ReplacedCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    c.setup(dir);
    const std::string path = c.path ? (dir.Path() / c.path).string() : (dir.Path() / longName).string();
    WriteOutput(path, "new", {}, GetParam());
    EXPECT_EQ(ReadAll(c.written ? dir.Path() / c.written : fs::path(path)), "new");
    EXPECT_EQ(Entries(dir.Path()), c.path ? c.entries : std::vector<std::string>{longName});
  }
}

TEST_P(OutputFileTest, AnUncommittedOrFailedOutputLeavesEverythingAsItWas) {
  dir_.Write("out.csv", "old");
  {
    // No Commit: the end of the block destroys the output, and the checks come after it because
    // only then must the temporary file be gone.
    OutputFile file(P("out.csv"), {}, GetParam());
    file.Write(std::string(200'000, 'x'));  // past the buffer, so the bytes reach the temporary file
  }
  EXPECT_EQ(ReadAll(P("out.csv")), "old");
  EXPECT_EQ(Entries(dir_.Path()), std::vector<std::string>{"out.csv"});

  {
    // The same for a name that did not exist: no new.csv may appear, not even an empty one. The
    // out.csv listed below is left from the first half.
    OutputFile file(P("new.csv"), {}, GetParam());
    file.Write("abc");
  }
  EXPECT_EQ(Entries(dir_.Path()), std::vector<std::string>{"out.csv"});
}

// The suffix tells the two runs of each test apart in the report. A third parameter value would
// also be called "Hidden", and GoogleTest refuses duplicate names.
INSTANTIATE_TEST_SUITE_P(Temporaries, OutputFileTest, ::testing::Values(Temporary::Unnamed, Temporary::Hidden),
                         [](const auto& info) { return info.param == Temporary::Unnamed ? "Unnamed" : "Hidden"; });

// Paths the output refuses, with the message and nothing changed.
TEST(OutputFileRefusal, RefusedPathsAreLeftAsTheyWere) {
  testing::TempDir dir;
  const fs::path d = dir.Path();
  const std::string recording = dir.Write("run.txt", "0#10#30#14#0#0#0\n");
  fs::create_directory(d / "folder");
  fs::create_symlink("loop1", d / "loop2");
  fs::create_symlink("loop2", d / "loop1");
  fs::create_symlink("run.txt", d / "run-link");
  // A hard link is another name for the same inode with no target to resolve, so comparing paths,
  // even resolved ones, would not tell that it is the recording.
  fs::create_hard_link(recording, d / "run-hard");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (d / "sock").string();
  // Strictly less, because strcpy also copies the terminating zero into the fixed array sun_path.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Taken after all the setup, bind included, since bind is what creates the entry "sock".
  const std::vector<std::string> before = Entries(d);

  struct Case {
    std::string path;
    std::string message;
  };
  const std::vector<Case> cases = {
      {(d / "folder").string(), "the output is a directory"},
      {(d / "loop1").string(), "the output path is a loop of symbolic links"},
      {(d / "sock").string(), "the output is a socket"},
      {recording, "the output would replace the recording"},
      {(d / "run-link").string(), "the output would replace the recording"},
      {(d / "run-hard").string(), "the output would replace the recording"},
      {(d / "missing" / "out.csv").string(), "File not found"},
      {(d / std::string(256, 'n')).string(), "Invalid filename"},
  };
  for (const Case& c : cases) {
    try {
      // The recording is handed over in every case, but only three of the paths lead to it; the
      // others must fail for their own reason.
      WriteOutput(c.path, "new", recording);
      ADD_FAILURE() << c.path << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Message(), c.message) << c.path;
      EXPECT_EQ(e.Kind(), ErrorKind::InOut);
    }
  }
  ::close(sock);
  EXPECT_EQ(Entries(d), before);
  EXPECT_EQ(ReadAll(recording), "0#10#30#14#0#0#0\n");
}

TEST(OutputFileStraight, AFifoIsWrittenInOrderAndStaysAFifo) {
  testing::TempDir dir;
  const std::string fifo = (dir.Path() / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Started before the output is opened, since opening a FIFO for writing normally waits for a
  // reader.
  std::thread reader([&] { received = ReadAll(fifo); });
  std::string bytes;
  // The lines add up to 288,890 bytes, more than the 64 KiB a Linux pipe holds by default, so the
  // writer has to wait for the reader on the way. Counting numbers make a lost, doubled or swapped
  // piece show.
  for (int i = 0; i < 50'000; ++i) bytes += std::to_string(i) + "\n";
  {
    OutputFile file(fifo);
    EXPECT_TRUE(file.Straight());
    // Pieces of 777 bytes do not line up with the lines; substr shortens the last one to 623. The
    // block around this ends the output before the join, so no write end it holds can keep the
    // reader waiting.
    for (size_t at = 0; at < bytes.size(); at += 777) file.Write(std::string_view(bytes).substr(at, 777));
    file.Commit();
  }
  reader.join();
  EXPECT_EQ(received, bytes);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"pipe|"});
}

TEST(OutputFileStraight, DevicesAreWrittenAndTheirErrorsReported) {
  testing::TempDir dir;
  fs::create_symlink("/dev/null", dir.Path() / "null");
  WriteOutput((dir.Path() / "null").string(), "gone");
  WriteOutput("/dev/null", "gone");
  // Still a device: had the output been renamed over it, a regular file would stand here.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"null -> /dev/null"});

  try {
    // On Linux every write to /dev/full fails with ENOSPC, which is the 28 in the message.
    WriteOutput("/dev/full", std::string(100'000, 'x'));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Message(), "I/O error 28");
  }

  // A device node of the user's own, where one may be made.
  const std::string node = (dir.Path() / "own-null").string();
  // 1, 3 is the null device on Linux. Making a node usually needs root, so a failing mknod skips
  // this part without failing the test.
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    WriteOutput(node, "gone");
    EXPECT_TRUE(fs::is_character_file(node));
  }
}

// A file system with room for a few blocks: a full disk fails the output and
// keeps the old file.
TEST(OutputFileFullDisk, AFullFileSystemKeepsTheOldFile) {
  testing::TempDir dir;
  const fs::path mount = dir.Path() / "small";
  fs::create_directory(mount);
  if (::mount("lenta-test", mount.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
  }
  const std::string out = (mount / "out.csv").string();
  WriteOutput(out, "old");
  for (Temporary temporary : {Temporary::Unnamed, Temporary::Hidden}) {
    try {
      // 1,048,576 bytes into 64 KiB cannot fit. The second kind of temporary file runs on the same
      // mount, so the first must have given its space and name back.
      WriteOutput(out, std::string(1 << 20, 'x'), {}, temporary);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Message(), "I/O error 28");
    }
    EXPECT_EQ(ReadAll(out), "old");
    EXPECT_EQ(Entries(mount), std::vector<std::string>{"out.csv"});
  }
  ::umount2(mount.c_str(), MNT_DETACH);
}

// A writer killed part way leaves the old file and, but for SIGKILL on a
// hidden temporary file, nothing else; what SIGKILL leaves has the one name
// pattern of temporary files.
TEST(OutputFileSignals, AKilledWriterLeavesNothingBehind) {
  for (Temporary temporary : {Temporary::Unnamed, Temporary::Hidden}) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
      SCOPED_TRACE(std::string(temporary == Temporary::Unnamed ? "unnamed " : "hidden ") + strsignal(signal));
      testing::TempDir dir;
      const std::string out = dir.Write("out.png", "old");
      // The child sends one byte after its writes, so the signal arrives only when the data has
      // been handed to the output.
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        RemoveTemporaryFilesOnSignals();
        OutputFile file(out, {}, temporary);
        file.Write(std::string(300'000, 'x'));
        (void)!::write(ready[1], "r", 1);
        // The child must not leave this loop, or it would go on running the parent's tests; pause
        // returns after a handled signal, hence the loop.
        for (;;) ::pause();
      }
      char c = 0;
      ASSERT_EQ(::read(ready[0], &c, 1), 1);
      ::kill(child, signal);
      int status = 0;
      ::waitpid(child, &status, 0);
      ::close(ready[0]);
      ::close(ready[1]);
      // The child must die of the signal itself. Cleaning up and then calling exit would give a
      // normal status and fail here.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
      EXPECT_EQ(ReadAll(out), "old");
      std::vector<std::string> entries = Entries(dir.Path());
      // SIGKILL cannot be caught, so no cleanup runs. An unnamed file vanishes with its process,
      // while a hidden one keeps its name: the prefix and six more characters. It is checked, then
      // taken off the list so that the last check fits all cases.
      if (signal == SIGKILL && temporary == Temporary::Hidden) {
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].rfind(kTemporaryPrefix, 0), 0u) << entries[0];
        EXPECT_EQ(entries[0].size(), kTemporaryPrefix.size() + 6);
        entries.erase(entries.begin());
      }
      EXPECT_EQ(entries, std::vector<std::string>{"out.png"});
    }
  }
}

}  // namespace
}  // namespace lenta
