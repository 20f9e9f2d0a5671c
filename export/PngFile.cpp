#include "export/PngFile.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <vector>

#include "data/Error.h"
#include "export/OutputFile.h"

namespace lenta {
namespace {

// libpng reports errors by longjmp to the setjmp of the function that
// called it. The functions that call libpng therefore hold only plain data
// (no object with a destructor lives across their setjmp); buffers and the
// job are made by their callers and passed in.
// The most pixels a picture read back may have (1 GiB of bitmap).
constexpr uint64_t kMaxReadPixels = uint64_t{1} << 28;

struct PngJob {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  char Message[256] = {};
  // Writing: where the bytes go, and what it threw.
  const std::function<void(std::string_view)>* Sink = nullptr;
  std::exception_ptr SinkFailure;
  // Reading: the bytes not read yet.
  std::string_view Input;
};

constexpr uint32_t kRgbMask = 0x00FFFFFFu;
constexpr int kRgbChannels = 3;
// A palette of at most 16 colours takes 4 bits a pixel, one of at most 256
// colours 8 bits; more colours are written as RGB.
constexpr int kByteColors = 256;
constexpr int kNibbleDepth = 4;
constexpr int kByteDepth = 8;

// Pixels are compared kRunStep at a time, two in each 64-bit word, their
// alpha bytes left out: a chart is mostly long runs of one colour.
constexpr size_t kRunStep = 8;
constexpr uint64_t kPairRgbMask = uint64_t{kRgbMask} << 32 | kRgbMask;

// Whether the kRunStep pixels at `pixels` all have the colour `rgb`; the
// four words are compared in one expression, as unrolled as can be.
bool RunGoesOn(const uint32_t* pixels, uint32_t rgb) {
  const uint64_t pair = uint64_t{rgb} << 32 | rgb;
  static_assert(kRunStep == 8, "four words");
  uint64_t words[kRunStep / 2];
  std::memcpy(words, pixels, sizeof words);
  return (((words[0] ^ pair) | (words[1] ^ pair) | (words[2] ^ pair) | (words[3] ^ pair)) & kPairRgbMask) == 0;
}

// The colours of a picture in the order they first appear, with an
// open-addressed table from colour to index.
class Palette {
 public:
  // The index of a colour, added when it is new; -1 when it is new and the
  // palette already has `most` colours.
  int IndexOf(uint32_t rgb, int most) {
    size_t slot = (rgb * 0x9E3779B1u) >> (32 - kSlotBits);
    while (keys_[slot] != rgb && keys_[slot] != kNoColor) slot = (slot + 1) % kSlots;
    if (keys_[slot] == rgb) return indices_[slot];
    if (count_ == most) return -1;
    keys_[slot] = rgb;
    indices_[slot] = static_cast<png_byte>(count_);
    colors_[static_cast<size_t>(count_)] = {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
                                            static_cast<png_byte>(rgb)};
    return count_++;
  }

  int Count() const { return count_; }
  png_colorp Colors() { return colors_.data(); }

 private:
  // Four slots a colour keep the probes short; no RGB colour has the top
  // byte set.
  static constexpr size_t kSlots = 4 * kByteColors;
  static constexpr int kSlotBits = 10;
  static_assert(size_t{1} << kSlotBits == kSlots);
  static constexpr uint32_t kNoColor = 0xFFFFFFFFu;

  static constexpr std::array<uint32_t, kSlots> MakeEmptyKeys() {
    std::array<uint32_t, kSlots> keys{};
    keys.fill(kNoColor);
    return keys;
  }

  std::array<uint32_t, kSlots> keys_ = MakeEmptyKeys();
  std::array<png_byte, kSlots> indices_{};
  std::array<png_color, kByteColors> colors_{};
  int count_ = 0;
};

// Packs a row of pixels into palette indices of `depth` bits (4 or 8), the
// leftmost pixel in the high bits of its byte, as PNG orders them, adding
// new colours to the palette up to 2^depth; false when there are more.
// Where a colour runs on for kRunStep pixels (whole bytes), its bytes are
// stored at once: `row` has room for a word past the packed row.
bool PackRow(const uint32_t* pixels, uint32_t width, Palette& palette, int depth, png_bytep row) {
  const int most = 1 << depth;
  const auto runBytes = static_cast<size_t>(depth);  // kRunStep pixels
  // The index in every slot of a byte, then in every byte of a word.
  const uint64_t everySlot = depth == kNibbleDepth ? 0x11 : 0x01;
  constexpr uint64_t kEveryByte = 0x01010101'01010101ull;
  uint32_t last = pixels[0] & kRgbMask;
  int index = palette.IndexOf(last, most);
  if (index < 0) return false;
  uint64_t run = static_cast<uint64_t>(index) * everySlot * kEveryByte;
  const bool nibbles = depth == kNibbleDepth;
  bool high = true;  // the next nibble goes into the high half of its byte
  for (uint32_t x = 0; x < width;) {
    if (high && x + kRunStep <= width && RunGoesOn(pixels + x, last)) {
      std::memcpy(row, &run, sizeof run);
      row += runBytes;
      x += kRunStep;
      continue;
    }
    const uint32_t rgb = pixels[x++] & kRgbMask;
    if (rgb != last) {
      last = rgb;
      index = palette.IndexOf(rgb, most);
      if (index < 0) return false;
      run = static_cast<uint64_t>(index) * everySlot * kEveryByte;
    }
    if (!nibbles) {
      *row++ = static_cast<png_byte>(index);
    } else if (high) {
      *row = static_cast<png_byte>(index << kNibbleDepth);
      high = false;
    } else {
      *row++ |= static_cast<png_byte>(index);
      high = true;
    }
  }
  return true;
}

// How the picture goes into the file: its rows packed at 4 bits a pixel in
// one pass over the bitmap when its colours fit 16; else at 8 bits, packed
// row by row as they are written, when they fit 256; else as RGB.
struct Indexing {
  Palette Colors;
  int Depth = 0;  // 0: RGB
  std::vector<png_byte> Nibbles;
  size_t NibbleRowBytes = 0;

  void Choose(const Bitmap& bitmap) {
    const auto width = static_cast<uint32_t>(bitmap.Width);
    NibbleRowBytes = (width + 1) / 2;
    Nibbles.resize(NibbleRowBytes * static_cast<size_t>(bitmap.Height) + sizeof(uint64_t));
    bool fits = true;
    for (int32_t y = 0; y < bitmap.Height && fits; ++y) {
      fits = PackRow(bitmap.Pixels.data() + static_cast<size_t>(y) * width, width, Colors, kNibbleDepth,
                     Nibbles.data() + NibbleRowBytes * static_cast<size_t>(y));
    }
    if (fits) {
      Depth = kNibbleDepth;
      return;
    }
    Nibbles = {};
    for (uint32_t pixel : bitmap.Pixels) {
      if (Colors.IndexOf(pixel & kRgbMask, kByteColors) < 0) return;
    }
    Depth = kByteDepth;
  }
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->Message, sizeof job->Message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  try {
    (*job->Sink)(std::string_view(reinterpret_cast<const char*>(data), length));
  } catch (...) {
    job->SinkFailure = std::current_exception();
  }
  if (job->SinkFailure) png_error(png, "the output cannot be written");
}

void OnPngFlush(png_structp) {}

void OnPngRead(png_structp png, png_bytep data, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (job->Input.size() < length) png_error(png, "the file ends early");
  std::memcpy(data, job->Input.data(), length);
  job->Input.remove_prefix(length);
}

Error PngError(const char* what) {
  Error error(ErrorKind::InOut, std::string("PNG error: ") + what);
  error.SetId(MessageId::PngFailure, what);
  return error;
}

int LibpngFilters(PngRowFilter filter) {
  switch (filter) {
    case PngRowFilter::None: return PNG_FILTER_NONE;
    case PngRowFilter::Up: return PNG_FILTER_UP;
    case PngRowFilter::Adaptive: break;
  }
  return PNG_ALL_FILTERS;
}

// Writes the picture as `indexing` chose.
bool WriteRows(PngJob& job, const uint32_t* pixels, uint32_t width, uint32_t height, Indexing& indexing,
               const PngOptions& options, png_bytep row) {
  if (setjmp(png_jmpbuf(job.Png))) return false;
  png_set_write_fn(job.Png, &job, OnPngWrite, OnPngFlush);
  const bool indexed = indexing.Depth != 0;
  png_set_IHDR(job.Png, job.Info, width, height, indexed ? indexing.Depth : kByteDepth,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    png_set_PLTE(job.Png, job.Info, indexing.Colors.Colors(), indexing.Colors.Count());
    png_set_filter(job.Png, PNG_FILTER_TYPE_BASE, LibpngFilters(options.IndexedFilter));
    png_set_compression_level(job.Png, options.IndexedLevel);
  }
  png_write_info(job.Png, job.Info);
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t* source = pixels + static_cast<size_t>(y) * width;
    if (indexing.Depth == kNibbleDepth) {
      png_write_row(job.Png, indexing.Nibbles.data() + indexing.NibbleRowBytes * y);
      continue;
    }
    if (indexing.Depth == kByteDepth) {
      PackRow(source, width, indexing.Colors, kByteDepth, row);
    } else {
      for (uint32_t x = 0; x < width; ++x) {
        row[3 * x] = static_cast<png_byte>(source[x] >> 16);
        row[3 * x + 1] = static_cast<png_byte>(source[x] >> 8);
        row[3 * x + 2] = static_cast<png_byte>(source[x]);
      }
    }
    png_write_row(job.Png, row);
  }
  png_write_end(job.Png, nullptr);
  return true;
}

bool ReadHeader(PngJob& job, uint32_t* width, uint32_t* height, int* channels) {
  if (setjmp(png_jmpbuf(job.Png))) return false;
  png_set_read_fn(job.Png, &job, OnPngRead);
  png_read_info(job.Png, job.Info);
  const int depth = png_get_bit_depth(job.Png, job.Info);
  const int type = png_get_color_type(job.Png, job.Info);
  const bool indexed = type == PNG_COLOR_TYPE_PALETTE;
  if ((!indexed && (depth != 8 || (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGB_ALPHA))) ||
      png_get_interlace_type(job.Png, job.Info) != PNG_INTERLACE_NONE) {
    std::snprintf(job.Message, sizeof job.Message, "not an 8-bit RGB or RGBA or an indexed image without interlacing");
    return false;
  }
  *width = png_get_image_width(job.Png, job.Info);
  *height = png_get_image_height(job.Png, job.Info);
  if (PngSizeProblem(*width, *height) || uint64_t{*width} * *height > kMaxReadPixels) {
    std::snprintf(job.Message, sizeof job.Message, "the image is too large");
    return false;
  }
  // An indexed picture is read as RGB, or as RGBA when it has transparency.
  if (indexed) png_set_palette_to_rgb(job.Png);
  png_read_update_info(job.Png, job.Info);
  *channels = png_get_channels(job.Png, job.Info);
  if ((*channels != kRgbChannels && *channels != kRgbChannels + 1) ||
      png_get_rowbytes(job.Png, job.Info) != static_cast<size_t>(*width) * static_cast<size_t>(*channels)) {
    std::snprintf(job.Message, sizeof job.Message, "an unexpected row layout");
    return false;
  }
  return true;
}

bool ReadRows(PngJob& job, uint32_t* pixels, uint32_t width, uint32_t height, int channels, png_bytep row) {
  if (setjmp(png_jmpbuf(job.Png))) return false;
  for (uint32_t y = 0; y < height; ++y) {
    png_read_row(job.Png, row, nullptr);
    uint32_t* target = pixels + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      const png_byte* p = row + static_cast<size_t>(channels) * x;
      target[x] = 0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }
  png_read_end(job.Png, nullptr);
  return true;
}

}  // namespace

std::optional<std::string> PngSizeProblem(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return "the image is empty";
  const std::string most = "; a PNG may have at most " + std::to_string(kMaxPngSide);
  if (width > kMaxPngSide) return "the image is " + std::to_string(width) + " pixels wide" + most;
  if (height > kMaxPngSide) return "the image is " + std::to_string(height) + " pixels high" + most;
  return std::nullopt;
}

void EncodePng(const Bitmap& bitmap, const std::function<void(std::string_view)>& sink, const PngOptions& options) {
  if (const auto problem = PngSizeProblem(bitmap.Width, bitmap.Height)) throw PngError(problem->c_str());
  PngJob job;
  job.Sink = &sink;
  Indexing indexing;
  if (options.Palette) indexing.Choose(bitmap);
  // Room for an RGB row, or for an indexed one and a word past it.
  std::vector<png_byte> row(static_cast<size_t>(bitmap.Width) * kRgbChannels + sizeof(uint64_t));
  job.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
  if (job.Png != nullptr) job.Info = png_create_info_struct(job.Png);
  const bool written = job.Info != nullptr &&
                       WriteRows(job, bitmap.Pixels.data(), static_cast<uint32_t>(bitmap.Width),
                                 static_cast<uint32_t>(bitmap.Height), indexing, options, row.data());
  png_destroy_write_struct(&job.Png, &job.Info);
  // A failure of the output is reported in its own words, as for any file.
  if (job.SinkFailure) std::rethrow_exception(job.SinkFailure);
  if (!written) throw PngError(job.Message[0] != '\0' ? job.Message : "out of memory");
}

void WritePng(const Bitmap& bitmap, const std::string& path, const std::string& recording) {
  if (const auto problem = PngSizeProblem(bitmap.Width, bitmap.Height)) throw PngError(problem->c_str());
  OutputFile file(path, recording);
  EncodePng(bitmap, [&file](std::string_view bytes) { file.Write(bytes); });
  file.Commit();
}

Bitmap DecodePng(std::string_view bytes) {
  PngJob job;
  job.Input = bytes;
  job.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
  if (job.Png != nullptr) job.Info = png_create_info_struct(job.Png);
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 0;
  bool read = job.Info != nullptr && ReadHeader(job, &width, &height, &channels);
  Bitmap bitmap;
  if (read) {
    bitmap = Bitmap(static_cast<int32_t>(width), static_cast<int32_t>(height));
    std::vector<png_byte> row(static_cast<size_t>(width) * static_cast<size_t>(channels));
    read = ReadRows(job, bitmap.Pixels.data(), width, height, channels, row.data());
  }
  png_destroy_read_struct(&job.Png, &job.Info, nullptr);
  if (!read) throw PngError(job.Message[0] != '\0' ? job.Message : "out of memory");
  return bitmap;
}

Bitmap ReadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error::FromErrno(errno);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw Error::FromErrno(errno);
  return DecodePng(bytes.view());
}

}  // namespace lenta
