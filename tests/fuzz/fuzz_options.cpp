// The command-line reading of lenta-cli on arbitrary arguments. Every
// command line is either refused as a usage error or gives a request whose
// values lie within what a render may draw and a PNG may hold; the number
// readings agree with the C library's reading of the same text.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Options.h"
#include "cli/Render.h"
#include "export/PngFile.h"

namespace {

using namespace lenta::cli;

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "fuzz_options: %s (argument of %zu bytes)\n", what, text.size());
  std::abort();
}

// Whole numbers as strtoll reads them, held to the text being only a sign
// and digits.
void CheckInt32(const std::string& text) {
  int32_t value = 0;
  const bool read = ReadInt32(text, value);
  size_t start = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  bool digitsOnly = text.size() > start;
  for (size_t i = start; i < text.size(); ++i) digitsOnly = digitsOnly && text[i] >= '0' && text[i] <= '9';
  errno = 0;
  const long long reference = digitsOnly ? std::strtoll(text.c_str(), nullptr, 10) : 0;
  const bool inRange = digitsOnly && errno == 0 && reference >= INT32_MIN && reference <= INT32_MAX;
  if (read != inRange) Fail("ReadInt32 accepts what strtoll does not, or the reverse", text);
  if (read && value != reference) Fail("ReadInt32 reads another value", text);
}

// A real number accepted is read whole by strtod; one that strtod reads
// whole from digits, signs, points and exponents only is accepted.
void CheckReal(const std::string& text) {
  const bool accepted = IsRealNumber(text);
  bool plain = !text.empty();
  for (char c : text) plain = plain && std::string_view("0123456789+-.eE").find(c) != std::string_view::npos;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  const bool wholeText = !text.empty() && end == text.c_str() + text.size();
  if (accepted && !wholeText) Fail("IsRealNumber accepts what strtod cannot read", text);
  if (plain && wholeText && !accepted) Fail("IsRealNumber refuses a number strtod reads", text);
}

void CheckRender(const std::vector<std::string_view>& args) {
  RenderRequest request;
  try {
    request = ParseRenderOptions(args);
  } catch (const UsageError&) {
    return;
  }
  if (request.Help) return;
  const lenta::RenderSettings& s = request.Settings;
  if (request.Output.empty()) Fail("a render without an output", "");
  if (s.Width <= 0 || s.Height <= 0) Fail("a size that is not positive", "");
  if (lenta::PngSizeProblem(request.Whole ? 1 : s.Width, s.Height)) Fail("a size a PNG cannot hold", "");
  if (!request.Whole && int64_t{s.Width} * s.Height > lenta::kMaxPixels) Fail("more pixels than a render may have", "");
  if (request.Whole && int64_t{lenta::kMaxWholeWidth} * s.Height > lenta::kMaxPixels) Fail("a whole run too high", "");
}

}  // namespace

// The input is the arguments separated by NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t i = 0; i <= input.size(); ++i) {
    if (i == input.size() || input[i] == '\0') {
      words.emplace_back(input.substr(start, i - start));
      start = i + 1;
    }
  }
  for (const std::string& word : words) {
    CheckInt32(word);
    CheckReal(word);
    int32_t w = 0, h = 0;
    if (ReadSize(word, w, h) && (w <= 0 || h <= 0)) Fail("ReadSize gives a size that is not positive", word);
  }
  const std::vector<std::string_view> args(words.begin(), words.end());
  CheckRender(args);
  try {
    ParseOptions(args, {{"--output", "-o", true}});
  } catch (const UsageError&) {
  }
  return 0;
}
