// lenta-gen-run: writes a synthetic recording (see RunGenerator.h).
#include <charconv>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "RunGenerator.h"

namespace {

// The defaults quoted here repeat the initial values in main, so both have to change together.
constexpr const char* kUsage =
    "Usage: lenta-gen-run [-o FILE] [--seconds N | --lines N] [--seed N]\n"
    "Writes a synthetic recording, one line per second starting at 09:47:12,\n"
    "to FILE or to standard output.\n"
    "  -o, --output FILE  where to write (default: standard output)\n"
    "  --seconds N        length of the run in seconds (default 7200)\n"
    "  --lines N          exactly N lines instead (for benchmarks)\n"
    "  --seed N           seed of the generator (default 3)\n";

// Returns the exit status for a bad command line, 2, so that main can return the call itself;
// failures to open or write give 1.
int Usage(const char* problem) {
  std::fprintf(stderr, "lenta-gen-run: %s\n%s", problem, kUsage);
  return 2;
}

// The end must be the text's own end, so "12x" is refused; a sign, a leading space or a number too
// large for the type fails as well.
bool ReadCount(std::string_view text, unsigned long long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  unsigned long long seconds = 7200, lines = 0, seed = 3;
  bool byLines = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Tested before the check for a value, because help is the one option that takes none.
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc) return Usage("an option is missing its value");
    std::string_view value = argv[++i];
    if (arg == "-o" || arg == "--output") {
      output = value;
    } else if (arg == "--seconds") {
      if (!ReadCount(value, seconds)) return Usage("--seconds needs a whole number");
    } else if (arg == "--lines") {
      if (!ReadCount(value, lines)) return Usage("--lines needs a whole number");
      // Once set, --lines decides the length even if --seconds is also given, in either order.
      byLines = true;
    } else if (arg == "--seed") {
      if (!ReadCount(value, seed)) return Usage("--seed needs a whole number");
    } else {
      return Usage("unknown option");
    }
  }
  // Both numbers are checked, even the one not used; the bound also keeps the casts to int64_t
  // below in range.
  if (seconds > 100'000'000 || lines > 100'000'000) return Usage("at most 100000000 seconds or lines");

  std::string text = byLines ? lenta::example::GenerateRunLines(static_cast<int64_t>(lines), seed)
                             : lenta::example::GenerateRunSeconds(static_cast<int64_t>(seconds), seed);

  // Binary mode keeps the line ends exactly as generated on systems that would translate them.
  FILE* file = output.empty() ? stdout : std::fopen(output.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "lenta-gen-run: %s: %s\n", output.c_str(), std::strerror(errno));
    return 1;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Buffered bytes may fail to be written only here. The call stands before "&& ok", so the file
  // is closed even after a short write.
  ok = (file == stdout ? std::fflush(file) : std::fclose(file)) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "lenta-gen-run: %s: write failed\n", output.empty() ? "standard output" : output.c_str());
    return 1;
  }
  return 0;
}
