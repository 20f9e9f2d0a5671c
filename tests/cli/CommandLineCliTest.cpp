// lenta-cli's command line as a whole: --version, the help of each command,
// the usage a bad command line shows, and the output names each command
// takes for its formats.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/RunCli.h"
#include "tests/data/TempDir.h"

namespace lenta {
namespace {

namespace fs = std::filesystem;
using Result = testing::CliResult;
using testing::ReadText;

// Four lines are enough for each command to have something to write. The tests here look at how an
// output begins and at messages, not at the figures.
constexpr const char* kRun =
    "0#10#30#14#0#0#0\n"
    "12.5#10#30#15#1#2#3.5\n"
    "13#10#31#0#3#2#4\n"
    "13.5#10#31#1#5#1#4.25\n";

// The tests loop over this list to demand a command's synopsis in the full help and to prove its
// absence from the help and usage of the others.
const char* const kCommands[] = {"export", "info", "events", "summary", "render", "measure", "print"};

// Each test gets its own folder with the recording already in it, so a test has just to choose
// arguments and output names.
class CommandLineCli : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_.Path() / name).string(); }
  Result Run(const std::vector<std::string>& args) const { return testing::RunCli(dir_.Path(), args); }

  // Must be declared before run_: members are initialised in this order, and run_ calls Write on
  // the folder in its initialiser.
  testing::TempDir dir_;
  std::string run_ = dir_.Write("run.txt", kRun);
};

// The synopsis line of a command in the usage text.
std::string Synopsis(const std::string& command) { return "\n  lenta-cli " + command + " RECORDING"; }

TEST_F(CommandLineCli, VersionAndHelpGoToStandardOutput) {
  const Result version = Run({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, std::string("lenta-cli ") + LENTA_VERSION_TEXT + "\n");
  EXPECT_EQ(version.Err, "");

  // Three spellings of the same request. Each has to list the synopsis of each command named in
  // kCommands.
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"help"}}) {
    const Result all = Run(args);
    EXPECT_EQ(all.Status, 0);
    for (const char* command : kCommands) EXPECT_NE(all.Out.find(Synopsis(command)), std::string::npos) << command;
    EXPECT_NE(all.Out.find("lenta-cli --version"), std::string::npos);
  }
  // A command's help is that command's alone.
  for (const char* command : kCommands) {
    for (const auto& args : std::vector<std::vector<std::string>>{{command, "--help"}, {"help", command}}) {
      const Result r = Run(args);
      EXPECT_EQ(r.Status, 0) << command;
      EXPECT_EQ(r.Err, "");
      // Synopsis begins with a newline, so this demands "Usage:" on a line of its own with the
      // command directly below it.
      EXPECT_TRUE(r.Out.starts_with("Usage:" + Synopsis(command))) << r.Out;
      for (const char* other : kCommands) {
        if (std::string(other) != command) {
          // Searches for the full synopsis with RECORDING, not the bare name, so that a word such
          // as "print" in a description does not count.
          EXPECT_EQ(r.Out.find(Synopsis(other)), std::string::npos) << other;
        }
      }
      EXPECT_NE(r.Out.find("exit status 2"), std::string::npos) << command;
    }
  }
  EXPECT_NE(Run({"events", "--help"}).Out.find("--gap-min S"), std::string::npos);
  EXPECT_NE(Run({"summary", "--help"}).Out.find("--gap-min S"), std::string::npos);
  // info takes no --output, so its help must not carry the passage on where output goes.
  EXPECT_EQ(Run({"info", "--help"}).Out.find("standard output. A regular file"), std::string::npos);
}

// A command's help stands alone: each option the command takes is
// described on a line of its own, none by reference to another command.
TEST_F(CommandLineCli, TheHelpOfACommandDescribesEachOfItsOptions) {
  struct Case {
    const char* Command;
    std::vector<std::string> Options;
  };
  const Case cases[] = {
      {"report",
       {"-o, --output", "--review", "--limits", "--mm-per-km", "--paper", "--start-km", "--down", "--real-tape",
        "--format", "--jobs", "--calibration", "--stop-speed", "--stop-min", "--aux-fall", "--margin",
        "--overspeed-min", "--gap-min"}},
  };
  for (const Case& c : cases) {
    const std::string help = Run({c.Command, "--help"}).Out;
    for (const std::string& option : c.Options) {
      // The option must begin a line, after six blanks, and be followed by a blank. A mention
      // inside another option's description does not satisfy this, nor does a longer option that
      // starts with the same letters.
      EXPECT_NE(help.find("\n      " + option + " "), std::string::npos) << c.Command << " " << option;
    }
    for (const char* reference : {"see above", "as for "}) {
      EXPECT_EQ(help.find(reference), std::string::npos) << c.Command << ": " << reference;
    }
  }
}

TEST_F(CommandLineCli, ABadCommandLineShowsTheUsageOfItsCommand) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::string command;  // empty: the list of commands
  };
  const std::vector<Case> cases = {
      {{}, "a command is needed", ""},
      {{"frobnicate", run_}, "unknown command 'frobnicate'", ""},
      {{"events"}, "events needs at least one recording", "events"},
      {{"summary", run_, "--gap-min", "-1"}, "--gap-min cannot be negative", "summary"},
      {{"summary", run_, "--gap-min", "2.5"}, "--gap-min needs a whole number, not '2.5'", "summary"},
      {{"render", run_, "--bogus"}, "unknown option '--bogus'", "render"},
      {{"export", run_, "--format", "tsv"}, "--format needs csv, not 'tsv'", "export"},
      {{"print", run_, "-o", Path("t.pdf"), "--format", "png"}, "--format needs pdf, not 'png'", "print"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.Status, 2) << c.message;
    EXPECT_EQ(r.Out, "");
    // The reason comes first and the usage follows on the next line, so the reason has to end
    // exactly where the expected message does.
    EXPECT_TRUE(r.Err.starts_with("lenta-cli: " + c.message + "\nUsage:")) << r.Err;
    for (const char* command : kCommands) {
      // Tests both directions at once: the synopsis of the command in question must be there, and
      // those of the others must not. With an empty command none may appear, and the list of names
      // is looked for instead.
      EXPECT_EQ(r.Err.find(Synopsis(command)) != std::string::npos, command == c.command) << c.message << command;
    }
    if (c.command.empty()) {
      EXPECT_NE(r.Err.find("export info events summary render measure print"), std::string::npos) << r.Err;
    }
  }
}

// What each command writes under a name, by its extension and --format;
// a name whose extension is none of the command's formats is refused.
TEST_F(CommandLineCli, AnOutputIsWrittenInTheFormatItsNameOrFormatGives) {
  struct Case {
    // The first two entries must be "-o" and the file name, since the loop takes the name from
    // position 1 and passes on what follows from position 2.
    std::vector<std::string> args;  // after the command and the recording
    const char* written;            // how the output begins; nullptr: refused
  };
  const char* const png = "\x89PNG";
  const char* const pdf = "%PDF-";
  const char* const csv = "sample,";
  const char* const summary = "recording,";
  const char* const json = "{";
  struct Command {
    std::string name;
    std::vector<Case> cases;
  };
  // An explicit --format wins over the extension, even a valid one: x.png with pdf gives a PDF.
  // Case is ignored, so x.PNG is a PNG. A name without an extension takes the command's default,
  // and of several extensions the last one counts, so x.png.txt is refused.
  const std::vector<Command> commands = {
      {"render",
       {{{"-o", "x.gif"}, nullptr},
        {{"-o", "x.gif", "--format", "png"}, png},
        {{"-o", "x.PNG"}, png},
        {{"-o", "x.svg"}, "<?xml"},
        {{"-o", "x.png", "--format", "pdf"}, pdf},
        {{"-o", "x"}, png},
        {{"-o", ".png"}, png},
        {{"-o", "x.png.txt"}, nullptr}}},
      {"print",
       {{{"-o", "x.png"}, nullptr},
        {{"-o", "x.png", "--format", "pdf"}, pdf},
        {{"-o", "x.Pdf"}, pdf},
        {{"-o", "x"}, pdf}}},
      {"export",
       {{{"-o", "x.png"}, nullptr},
        {{"-o", "x.txt"}, nullptr},
        {{"-o", "x.txt", "--format", "csv"}, csv},
        {{"-o", "x.csv"}, csv}}},
      {"events",
       {{{"-o", "x.csv"}, "file,"},
        {{"-o", "x.jsonl"}, json},
        {{"-o", "x.json"}, nullptr},
        {{"-o", "x.csv", "--format", "jsonl"}, json}}},
      {"summary",
       {{{"-o", "x.jsonl"}, json},
        {{"-o", "x.csv"}, summary},
        {{"-o", "x.txt"}, nullptr},
        {{"-o", "x.txt", "--format", "jsonl"}, json},
        {{"-o", "x.JSONL", "--format", "csv"}, summary}}},
  };
  for (const Command& command : commands) {
    for (const Case& c : command.cases) {
      const std::string& name = c.args[1];
      const std::string output = Path(name);
      // The bare name is replaced by its path in the test folder; otherwise the output would land
      // in the working directory.
      std::vector<std::string> args = {command.name, run_, "-o", output};
      args.insert(args.end(), c.args.begin() + 2, c.args.end());
      // Names such as x.png recur within a command. An output of an earlier case would make a
      // refused one look written, or hide that nothing was written.
      fs::remove(output);
      const Result r = Run(args);
      const std::string shown = command.name + " " + name;
      if (c.written == nullptr) {
        EXPECT_EQ(r.Status, 2) << shown;
        // The extension is quoted as typed, with its dot, and is taken from the last dot of the
        // name. This works because each refused case has one.
        EXPECT_NE(r.Err.find(output + ": ." + name.substr(name.rfind('.') + 1) + " is none of the formats of " +
                             command.name + " ("),
                  std::string::npos)
            << r.Err;
        EXPECT_FALSE(fs::exists(output)) << shown;
        continue;
      }
      ASSERT_EQ(r.Status, 0) << shown << r.Err;
      EXPECT_TRUE(ReadText(output).starts_with(c.written)) << shown;
    }
  }
}

// "-", /dev/stdout, FIFOs and character devices are written as they stand,
// whatever their names.
TEST_F(CommandLineCli, StreamsAndDevicesTakeAnyName) {
  const Result dash = Run({"render", run_, "-o", "-", "--size", "40x30"});
  ASSERT_EQ(dash.Status, 0) << dash.Err;
  EXPECT_TRUE(dash.Out.starts_with("\x89PNG"));
  const Result stdoutPath = Run({"export", run_, "-o", "/dev/stdout"});
  ASSERT_EQ(stdoutPath.Status, 0) << stdoutPath.Err;
  EXPECT_TRUE(stdoutPath.Out.starts_with("sample,"));

  // A .gif name is refused for an ordinary file, as the test above shows. Here it leads to a
  // device, so the render must succeed without regard to the extension.
  fs::create_symlink("/dev/null", Path("null.gif"));
  EXPECT_EQ(Run({"render", run_, "-o", Path("null.gif")}).Status, 0);
  const std::string fifo = Path("pipe.gif");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string read;
  // Opening a FIFO for writing waits until someone opens it for reading, so the reader needs a
  // thread of its own, started before the command.
  std::thread reader([&] {
    const int fd = open(fifo.c_str(), O_RDONLY);
    char buffer[4096];
    // A read may return fewer bytes than the buffer holds, so exactly n are appended. The loop
    // ends at 0, when the writing side has closed, or at an error.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) read.append(buffer, static_cast<size_t>(n));
    close(fd);
  });
  const Result piped = Run({"print", run_, "-o", fifo});
  // Joined before the checks: the thread fills `read`, which may be looked at once it has
  // finished, and a thread still joinable when destroyed would end the whole test program.
  reader.join();
  EXPECT_EQ(piped.Status, 0) << piped.Err;
  EXPECT_TRUE(read.starts_with("%PDF-"));
}

}  // namespace
}  // namespace lenta
