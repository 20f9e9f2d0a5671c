#pragma once
// The poppler tools (pdftoppm, pdftotext, pdfinfo) run on files the tests
// write, and the PPM pictures pdftoppm makes read back.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chart/Bitmap.h"

extern char** environ;

namespace lenta::test {

// Runs a program (found on PATH unless the name holds a '/') with its
// standard output to `outPath` and its standard error to `errPath`; the
// exit status, or -1 when it cannot start.
inline int RunTool(const std::vector<std::string>& args, const std::string& outPath = "/dev/null",
                   const std::string& errPath = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> text = args;
  std::vector<char*> argv;
  for (std::string& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A binary PPM (P6, maxval 255) as a bitmap; empty when it is not one.
inline Bitmap ReadPpm(const std::string& path) {
  const std::string bytes = ReadFileText(path);
  std::istringstream in(bytes);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  if (magic != "P6" || maxval != 255 || width <= 0 || height <= 0) return {};
  const size_t start = static_cast<size_t>(in.tellg()) + 1;
  if (bytes.size() < start + static_cast<size_t>(width) * height * 3) return {};
  Bitmap bitmap(width, height);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + start);
  for (uint32_t& pixel : bitmap.Pixels) {
    pixel = 0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    p += 3;
  }
  return bitmap;
}

// Page `page` (1-based) of a PDF rasterised at `dpi`, optionally only the
// strip of rows [y, y + h) (h 0: the whole page).
inline Bitmap RasterisePage(const std::string& pdf, int page, double dpi, const std::string& scratch, int y = 0,
                            int h = 0) {
  std::vector<std::string> args = {"pdftoppm", "-r", std::to_string(dpi), "-f", std::to_string(page),
                                   "-l",       std::to_string(page), "-singlefile"};
  if (h > 0) {
    args.insert(args.end(), {"-x", "0", "-y", std::to_string(y), "-W", "100000", "-H", std::to_string(h)});
  }
  args.insert(args.end(), {pdf, scratch});
  if (RunTool(args) != 0) return {};
  return ReadPpm(scratch + ".ppm");
}

// Where a rasterised vector picture differs from the raster canvas's
// bitmap by more than anti-aliasing explains: a pixel must lie, channel by
// channel, within the range its neighbourhood of `reach` pixels each way
// spans in the raster bitmap (widened by `tolerance`). Inside areas of one
// colour that is an exact match; along edges a blend of the two sides
// passes, anything else counts.
inline int64_t PixelsBeyondEdges(const Bitmap& raster, const Bitmap& vector, int tolerance, int32_t reach) {
  if (raster.Width != vector.Width || raster.Height != vector.Height) return -1;
  int64_t beyond = 0;
  for (int32_t y = 0; y < raster.Height; ++y) {
    for (int32_t x = 0; x < raster.Width; ++x) {
      const uint32_t v = vector.At(x, y);
      bool inside = true;
      for (int shift : {16, 8, 0}) {
        int lo = 255, hi = 0;
        for (int32_t dy = -reach; dy <= reach; ++dy) {
          for (int32_t dx = -reach; dx <= reach; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= raster.Width || ny >= raster.Height) continue;
            const int c = static_cast<int>((raster.At(nx, ny) >> shift) & 0xFFu);
            lo = std::min(lo, c);
            hi = std::max(hi, c);
          }
        }
        const int c = static_cast<int>((v >> shift) & 0xFFu);
        inside = inside && c >= lo - tolerance && c <= hi + tolerance;
      }
      beyond += !inside;
    }
  }
  return beyond;
}

}  // namespace lenta::test
