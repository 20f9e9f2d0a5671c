#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "chart/Bitmap.h"

namespace lenta {

// The widest and highest picture written or read: libpng refuses larger
// ones by default, and so do most programs that show PNG files.
inline constexpr int32_t kMaxPngSide = 1'000'000;

// Why a picture of this size cannot be written as PNG, or nothing when it can.
std::optional<std::string> PngSizeProblem(int64_t width, int64_t height);

// The row filters of an indexed picture: none; "up" (each byte less the
// one above it), which turns the rows a chart repeats into zeros; or
// libpng's adaptive choice among all five for each row, which costs as
// much again as the compression.
enum class PngRowFilter { None, Up, Adaptive };

// How EncodePng writes a picture. One of at most 16 colours (a chart has
// fewer) is written with a palette at 4 bits a pixel, one of at most 256
// at 8 bits, filtered and compressed as set here; any other, or any with
// Palette false, as 8-bit RGB with libpng's default filters and level. The
// defaults make the file of a chart smaller than its RGB file and about
// ten times quicker to encode (bench/PngBench.cpp).
struct PngOptions {
  bool Palette = true;
  int IndexedLevel = 3;  // zlib's level, 0 (stored) to 9 (smallest)
  PngRowFilter IndexedFilter = PngRowFilter::Up;
};

// Encodes the bitmap as a PNG, handing the bytes to `sink` in order; the
// alpha byte of the pixels is left out. Throws Error for a size
// PngSizeProblem refuses, and passes on what the sink throws.
void EncodePng(const Bitmap& bitmap, const std::function<void(std::string_view)>& sink, const PngOptions& options = {});
// Writes the bitmap to the output `path` names, by the rules of OutputFile
// (`recording` is the file the picture was drawn from, which is never
// replaced). Throws Error on failure.
void WritePng(const Bitmap& bitmap, const std::string& path, const std::string& recording = {});

// Reads an 8-bit RGB or RGBA PNG, or an indexed one (its palette expanded),
// without interlacing; the alpha of RGBA is dropped, pixels are opaque.
// Throws Error when it cannot.
Bitmap DecodePng(std::string_view bytes);
Bitmap ReadPng(const std::string& path);

}  // namespace lenta
