// Whole charts drawn by the raster canvas, compared pixel for pixel with
// the images in tests/golden. UPDATE_GOLDEN=1 rewrites the images; on a
// mismatch NAME.actual.png and NAME.diff.png are written to the working
// directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "chart/RasterCanvas.h"
#include "chart/ReDraw.h"
#include "export/PngFile.h"
#include "data/Error.h"
#include "tests/chart/SyntheticRun.h"

namespace lenta::test {
namespace {

std::string GoldenPath(const std::string& name) {
  return std::string(LENTA_SOURCE_DIR) + "/tests/golden/" + name + ".png";
}

// Differing pixels in magenta over a faded copy of the expected image.
Bitmap DiffImage(const Bitmap& expected, const Bitmap& actual) {
  // The diff takes the size of the actual image, so any part of a larger expected image that lies
  // beyond it is not shown.
  Bitmap diff(actual.Width, actual.Height);
  for (int32_t y = 0; y < actual.Height; ++y) {
    for (int32_t x = 0; x < actual.Width; ++x) {
      // A pixel beyond the expected image counts as different, and the test keeps At within that
      // image's bounds.
      const bool inside = x < expected.Width && y < expected.Height;
      if (inside && expected.At(x, y) == actual.At(x, y)) {
        const uint32_t p = actual.At(x, y);
        const uint32_t grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
        // Maps grey 0..255 to 192..255, so matching pixels stay pale beside the magenta: black
        // becomes 192, pure red (grey 85) becomes 192 + 21 = 213, and white stays 255.
        const uint32_t faded = 192 + grey / 4;
        diff.At(x, y) = 0xFF000000u | (faded << 16) | (faded << 8) | faded;
      } else {
        diff.At(x, y) = 0xFFFF00FFu;
      }
    }
  }
  return diff;
}

// In update mode the image is written and nothing is compared, so the test passes whatever was
// drawn. Otherwise a missing or differing image is a non-fatal failure.
void ExpectMatchesGolden(const Bitmap& actual, const std::string& name) {
  const std::string path = GoldenPath(name);
  const char* update = std::getenv("UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    WritePng(actual, path);
    return;
  }
  if (!std::filesystem::exists(path)) {
    ADD_FAILURE() << path << " is missing; run with UPDATE_GOLDEN=1 to write it";
    return;
  }
  const Bitmap expected = ReadPng(path);
  int64_t differing = 0;
  for (int32_t y = 0; y < actual.Height; ++y) {
    for (int32_t x = 0; x < actual.Width; ++x) {
      const bool inside = x < expected.Width && y < expected.Height;
      // Alpha is forced to opaque on both sides, so only colour counts. The bounds test comes
      // first because At must not be reached outside the golden image.
      if (!inside || (expected.At(x, y) | 0xFF000000u) != (actual.At(x, y) | 0xFF000000u)) ++differing;
    }
  }
  // The loop visits only the actual image's pixels. A golden of 985x700 whose top 601 rows match
  // would give no differing pixels, so the sizes are compared too.
  const bool sameSize = expected.Width == actual.Width && expected.Height == actual.Height;
  if (differing == 0 && sameSize) return;
  WritePng(actual, name + ".actual.png");
  WritePng(DiffImage(expected, actual), name + ".diff.png");
  ADD_FAILURE() << name << ": " << differing << " pixels differ (image " << actual.Width << "x" << actual.Height
                << ", golden " << expected.Width << "x" << expected.Height << "); see " << name << ".actual.png and "
                << name << ".diff.png in " << std::filesystem::current_path();
}

Bitmap Render(const lenta::Run& run, const View& view, const ViewSettings& settings, int32_t offset) {
  Bitmap bitmap(985, 601);
  RasterCanvas canvas(bitmap);
  ReDraw(run, view, canvas, settings, offset);
  return bitmap;
}

TEST(GoldenTest, DefaultView) {
  ExpectMatchesGolden(Render(SyntheticRun(2000), StartView(), {}, 0), "default-view");
}

TEST(GoldenTest, RealTapeCountingDownScrolled) {
  View view = StartView();
  // The kilometre table is rebuilt counting down from 12.5, and CountUp below must be false as
  // well, because the grid applies its shift in the direction given there.
  KmInit(view, view.Scale, "12.5", false);
  ExpectMatchesGolden(Render(SyntheticRun(2000), view, {.RealTape = true, .CountUp = false}, -200), "real-tape-down");
}

TEST(GoldenTest, WholeRunAtScaleThousand) {
  // At scale 1000 a kilometre is one pixel wide, so the kilometre grid puts a line in every
  // column.
  ExpectMatchesGolden(Render(SyntheticRun(18000), StartView(), {.Scale = 1000}, 0), "scale-1000");
}

TEST(GoldenTest, ZeroScaleLeavesTheBackground) {
  const lenta::Run run = SyntheticRun(10);
  // The bitmap is held here instead of calling Render, whose bitmap would be lost when ReDraw
  // throws.
  Bitmap bitmap(985, 601);
  RasterCanvas canvas(bitmap);
  EXPECT_THROW(ReDraw(run, StartView(), canvas, {.Scale = 0}, 0), Error);
  // The background is painted before the zero scale is rejected. ASSERT stops at the first wrong
  // pixel instead of reporting up to 591,985 of them.
  for (uint32_t p : bitmap.Pixels) ASSERT_EQ(p, 0xFF000000u | clSilver);
}

}  // namespace
}  // namespace lenta::test
