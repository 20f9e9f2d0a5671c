// The PNG writer and reader on arbitrary pictures and bytes. A picture of
// any size is either refused before anything is encoded or written and read
// back pixel for pixel; arbitrary bytes read as a PNG give a picture or one
// PNG error, never a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "data/Error.h"
#include "export/PngFile.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_png: %s\n", what);
  std::abort();
}

// The pixels of a picture drawn from the fuzzer's bytes: small enough to
// encode quickly, at most 64 x 64.
constexpr int32_t kMaxDrawnSide = 64;

int64_t ReadInt64(const uint8_t* data) {
  uint64_t v = 0;
  std::memcpy(&v, data, sizeof v);
  return static_cast<int64_t>(v);
}

void CheckSizes(const uint8_t* data, size_t size) {
  if (size < 16) return;
  const int64_t w = ReadInt64(data), h = ReadInt64(data + 8);
  const bool fits = w > 0 && h > 0 && w <= lenta::kMaxPngSide && h <= lenta::kMaxPngSide;
  if (lenta::PngSizeProblem(w, h).has_value() == fits) Fail("PngSizeProblem disagrees with the limits");
}

void RoundTrip(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const int32_t width = data[0] % kMaxDrawnSide + 1, height = data[1] % kMaxDrawnSide + 1;
  lenta::Bitmap bitmap(width, height);
  for (size_t i = 0; i < bitmap.Pixels.size(); ++i) {
    const size_t at = 2 + 3 * i;
    uint32_t rgb = 0;
    for (size_t k = 0; k < 3; ++k) rgb = rgb << 8 | (at + k < size ? data[at + k] : static_cast<uint8_t>(i * 7 + k));
    bitmap.Pixels[i] = 0xFF000000u | rgb;
  }
  std::string bytes;
  lenta::EncodePng(bitmap, [&bytes](std::string_view part) { bytes.append(part); });
  const lenta::Bitmap back = lenta::DecodePng(bytes);
  if (back.Width != width || back.Height != height || back.Pixels != bitmap.Pixels) Fail("the picture read back differs");
  // An encoding cut short is an error, never a picture.
  try {
    lenta::DecodePng(std::string_view(bytes).substr(0, bytes.size() / 2));
    Fail("half a PNG reads as a picture");
  } catch (const lenta::Error&) {
  }
}

void Decode(const uint8_t* data, size_t size) {
  try {
    lenta::DecodePng(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const lenta::Error& e) {
    if (e.Message().rfind("PNG error: ", 0) != 0) Fail("a reading error that is not a PNG error");
  }
}

}  // namespace

// The first byte chooses the check; the rest is its input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  switch (data[0] % 3) {
    case 0: CheckSizes(data + 1, size - 1); break;
    case 1: RoundTrip(data + 1, size - 1); break;
    default: Decode(data + 1, size - 1); break;
  }
  return 0;
}
