#pragma once
#include <string>

#include "chart/Bitmap.h"

namespace lenta {

// Writes the bitmap as an 8-bit RGB PNG to a temporary file beside `path`
// and renames it into place, so that a failure leaves no file. Throws
// Error on failure.
void WritePng(const Bitmap& bitmap, const std::string& path);
// Reads an 8-bit RGB or RGBA PNG; throws Error when it cannot.
Bitmap ReadPng(const std::string& path);

}  // namespace lenta
