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

// Encodes the bitmap as an 8-bit RGB PNG, handing the bytes to `sink` in
// order. Throws Error for a size PngSizeProblem refuses, and passes on what
// the sink throws.
void EncodePng(const Bitmap& bitmap, const std::function<void(std::string_view)>& sink);
// Writes the bitmap to the output `path` names, by the rules of OutputFile
// (`recording` is the file the picture was drawn from, which is never
// replaced). Throws Error on failure.
void WritePng(const Bitmap& bitmap, const std::string& path, const std::string& recording = {});

// Reads an 8-bit RGB or RGBA PNG; throws Error when it cannot.
Bitmap DecodePng(std::string_view bytes);
Bitmap ReadPng(const std::string& path);

}  // namespace lenta
