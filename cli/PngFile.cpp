/*
 * Converts between bitmaps of 32-bit pixels and PNG files through libpng. WritePng and ReadPng own
 * the file, the libpng structs and the buffers, and hand them through a PngJob to helpers that
 * make the libpng calls which may jump. A helper returns false on failure with the reason in the
 * job's Message; only after destroying the structs and closing the file do the public functions
 * turn that into an exception.
 */
#include "cli/PngFile.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/Error.h"

namespace lenta {
namespace {

// libpng reports errors by longjmp to the setjmp of the function that
// called it. The functions that call libpng therefore hold only plain data
// (no object with a destructor lives across their setjmp); buffers are made
// by their callers and passed in as pointers.
// The most pixels a picture read back may have (1 GiB of bitmap).
constexpr uint64_t kMaxReadPixels = uint64_t{1} << 28;

// What one read or write shares with the error callback. libpng keeps its address as the error
// pointer, so the object has to stay in place until the structs are destroyed. A Message still
// empty after a failure is reported as out of memory, since failing to create a struct may leave
// no text.
struct PngJob {
  FILE* File = nullptr;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  char Message[256] = {};
};

// libpng requires that its error handler does not return. The text is copied into the job before
// the jump, because the jump abandons the frames that may hold it.
void OnPngError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->Message, sizeof job->Message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

Error PngError(const std::string& path, const char* what) {
  return {ErrorKind::InOut, "PNG error in '" + path + "': " + what};
}

// Writes the header, the rows from top to bottom and the end of the image. The caller's row buffer
// must hold three bytes for each pixel of the width.
bool WriteRows(PngJob& job, const uint32_t* pixels, uint32_t width, uint32_t height, png_bytep row) {
  if (setjmp(png_jmpbuf(job.Png))) return false;
  png_init_io(job.Png, job.File);
  png_set_IHDR(job.Png, job.Info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(job.Png, job.Info);
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t* source = pixels + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      // A pixel 0xFF336699 becomes the bytes 33, 66, 99 in hexadecimal: the casts keep the low
      // eight bits of each shift, and the top byte is not written.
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
  png_init_io(job.Png, job.File);
  png_read_info(job.Png, job.Info);
  const int depth = png_get_bit_depth(job.Png, job.Info);
  const int type = png_get_color_type(job.Png, job.Info);
  // ReadRows relies on all of this: one byte per sample, three or four samples per pixel, and each
  // row complete after a single pass.
  if (depth != 8 || (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGB_ALPHA) ||
      png_get_interlace_type(job.Png, job.Info) != PNG_INTERLACE_NONE) {
    std::snprintf(job.Message, sizeof job.Message, "not an 8-bit RGB or RGBA image without interlacing");
    return false;
  }
  *width = png_get_image_width(job.Png, job.Info);
  *height = png_get_image_height(job.Png, job.Info);
  // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
  if (uint64_t{*width} * *height > kMaxReadPixels) {
    std::snprintf(job.Message, sizeof job.Message, "the image is too large");
    return false;
  }
  *channels = type == PNG_COLOR_TYPE_RGB ? 3 : 4;
  return true;
}

// Carries on with the job where ReadHeader stopped. It needs a setjmp of its own, because the one
// in ReadHeader became invalid when that function returned.
bool ReadRows(PngJob& job, uint32_t* pixels, uint32_t width, uint32_t height, int channels, png_bytep row) {
  if (setjmp(png_jmpbuf(job.Png))) return false;
  for (uint32_t y = 0; y < height; ++y) {
    png_read_row(job.Png, row, nullptr);
    uint32_t* target = pixels + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      const png_byte* p = row + static_cast<size_t>(channels) * x;
      // The pixel is made opaque whatever the file says; the fourth byte of an RGBA pixel is
      // skipped.
      target[x] = 0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }
  png_read_end(job.Png, nullptr);
  return true;
}

// Opens a new file beside `path` for writing; its name goes to `tempPath`.
int OpenTemporary(const std::string& path, std::string& tempPath) {
  static std::atomic<unsigned> counter = 0;
  // The process id keeps names of running processes apart and the atomic counter those of threads.
  // O_EXCL refuses a name left over from earlier, and the next number is tried, 101 names at most;
  // other errors return at once with errno set.
  for (int attempt = 0;; ++attempt) {
    tempPath = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || attempt >= 100) return fd;
  }
}

}  // namespace

void WritePng(const Bitmap& bitmap, const std::string& path) {
  if (bitmap.Width <= 0 || bitmap.Height <= 0) throw PngError(path, "the image is empty");
  std::string tempPath;
  const int fd = OpenTemporary(path, tempPath);
  if (fd < 0) throw Error::FromErrno(errno);
  PngJob job;
  job.File = fdopen(fd, "wb");
  if (job.File == nullptr) {
    const int err = errno;
    close(fd);
    unlink(tempPath.c_str());
    throw Error::FromErrno(err);
  }
  std::vector<png_byte> row(static_cast<size_t>(bitmap.Width) * 3);
  job.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
  if (job.Png != nullptr) job.Info = png_create_info_struct(job.Png);
  bool written = job.Info != nullptr &&
                 WriteRows(job, bitmap.Pixels.data(), static_cast<uint32_t>(bitmap.Width),
                           static_cast<uint32_t>(bitmap.Height), row.data());
  png_destroy_write_struct(&job.Png, &job.Info);
  int err = errno;
  // fclose writes out what stdio still buffers, so a full disk may show only here, and it has to
  // come before the rename. It runs after a failure too, but then leaves the first message alone.
  if (std::fclose(job.File) != 0 && written) {
    written = false;
    err = errno;
    std::snprintf(job.Message, sizeof job.Message, "%s", std::strerror(err));
  }
  if (written && std::rename(tempPath.c_str(), path.c_str()) != 0) {
    err = errno;
    unlink(tempPath.c_str());
    throw Error::FromErrno(err);
  }
  if (!written) {
    unlink(tempPath.c_str());
    throw PngError(path, job.Message[0] != '\0' ? job.Message : "out of memory");
  }
}

Bitmap ReadPng(const std::string& path) {
  PngJob job;
  job.File = std::fopen(path.c_str(), "rb");
  if (job.File == nullptr) throw Error::FromErrno(errno);
  job.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
  if (job.Png != nullptr) job.Info = png_create_info_struct(job.Png);
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 0;
  // The header comes first because its size and channel count determine the bitmap and the row
  // buffer that ReadRows fills.
  bool read = job.Info != nullptr && ReadHeader(job, &width, &height, &channels);
  Bitmap bitmap;
  if (read) {
    bitmap = Bitmap(static_cast<int32_t>(width), static_cast<int32_t>(height));
    std::vector<png_byte> row(static_cast<size_t>(width) * static_cast<size_t>(channels));
    read = ReadRows(job, bitmap.Pixels.data(), width, height, channels, row.data());
  }
  png_destroy_read_struct(&job.Png, &job.Info, nullptr);
  std::fclose(job.File);
  if (!read) throw PngError(path, job.Message[0] != '\0' ? job.Message : "out of memory");
  return bitmap;
}

}  // namespace lenta
