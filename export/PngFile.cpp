#include "export/PngFile.h"

#include <png.h>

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

Error PngError(const char* what) { return {ErrorKind::InOut, std::string("PNG error: ") + what}; }

bool WriteRows(PngJob& job, const uint32_t* pixels, uint32_t width, uint32_t height, png_bytep row) {
  if (setjmp(png_jmpbuf(job.Png))) return false;
  png_set_write_fn(job.Png, &job, OnPngWrite, OnPngFlush);
  png_set_IHDR(job.Png, job.Info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(job.Png, job.Info);
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t* source = pixels + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      row[3 * x] = static_cast<png_byte>(source[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(source[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(source[x]);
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
  if (depth != 8 || (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGB_ALPHA) ||
      png_get_interlace_type(job.Png, job.Info) != PNG_INTERLACE_NONE) {
    std::snprintf(job.Message, sizeof job.Message, "not an 8-bit RGB or RGBA image without interlacing");
    return false;
  }
  *width = png_get_image_width(job.Png, job.Info);
  *height = png_get_image_height(job.Png, job.Info);
  if (PngSizeProblem(*width, *height) || uint64_t{*width} * *height > kMaxReadPixels) {
    std::snprintf(job.Message, sizeof job.Message, "the image is too large");
    return false;
  }
  *channels = type == PNG_COLOR_TYPE_RGB ? 3 : 4;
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

void EncodePng(const Bitmap& bitmap, const std::function<void(std::string_view)>& sink) {
  if (const auto problem = PngSizeProblem(bitmap.Width, bitmap.Height)) throw PngError(problem->c_str());
  PngJob job;
  job.Sink = &sink;
  std::vector<png_byte> row(static_cast<size_t>(bitmap.Width) * 3);
  job.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
  if (job.Png != nullptr) job.Info = png_create_info_struct(job.Png);
  const bool written = job.Info != nullptr &&
                       WriteRows(job, bitmap.Pixels.data(), static_cast<uint32_t>(bitmap.Width),
                                 static_cast<uint32_t>(bitmap.Height), row.data());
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
