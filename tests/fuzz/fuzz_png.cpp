// The PNG writer and reader on arbitrary pictures and bytes. A picture of
// any size is either refused before anything is encoded or written and read
// back pixel for pixel, indexed at 4 bits when it has at most 16 colours,
// at 8 bits when it has at most 256, RGB otherwise; arbitrary bytes read as
// a PNG give a picture or one PNG error, never a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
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

// The header chunk's bit depth and colour type (signature 8, chunk length
// and name 8, width and height 8).
constexpr size_t kDepthAt = 24;
constexpr uint8_t kPaletteType = 3;
constexpr uint8_t kRgbType = 2;

// Bytes 0 and 1 give the size; byte 2 the colours: 0 gives each pixel three
// bytes of its own, n > 0 a pixel one byte choosing among n colours. The
// alpha byte of a pixel varies, and the encoder must leave it out.
void RoundTrip(const uint8_t* data, size_t size) {
  if (size < 3) return;
  const int32_t width = data[0] % kMaxDrawnSide + 1, height = data[1] % kMaxDrawnSide + 1;
  const unsigned colors = data[2];
  data += 3;
  size -= 3;
  lenta::Bitmap bitmap(width, height);
  std::set<uint32_t> distinct;
  for (size_t i = 0; i < bitmap.Pixels.size(); ++i) {
    uint32_t rgb = 0;
    if (colors == 0) {
      const size_t at = 3 * i;
      for (size_t k = 0; k < 3; ++k) rgb = rgb << 8 | (at + k < size ? data[at + k] : static_cast<uint8_t>(i * 7 + k));
    } else {
      const unsigned choice = (i < size ? data[i] : static_cast<unsigned>(i)) % colors;
      rgb = (choice * 0x9E3779B1u) >> 8;
    }
    distinct.insert(rgb);
    bitmap.Pixels[i] = (i % 3 == 0 ? 0x5A000000u : 0xFF000000u) | rgb;
  }
  std::string bytes;
  lenta::EncodePng(bitmap, [&bytes](std::string_view part) { bytes.append(part); });
  const uint8_t depth = static_cast<uint8_t>(bytes.at(kDepthAt)), type = static_cast<uint8_t>(bytes.at(kDepthAt + 1));
  const bool expected = distinct.size() <= 16 ? depth == 4 && type == kPaletteType
                        : distinct.size() <= 256 ? depth == 8 && type == kPaletteType
                                                 : depth == 8 && type == kRgbType;
  if (!expected) Fail("the picture is not written in the format its colours call for");
  const lenta::Bitmap back = lenta::DecodePng(bytes);
  if (back.Width != width || back.Height != height) Fail("the picture read back has another size");
  for (size_t i = 0; i < bitmap.Pixels.size(); ++i) {
    if (back.Pixels[i] != (bitmap.Pixels[i] | 0xFF000000u)) Fail("the picture read back differs");
  }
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
