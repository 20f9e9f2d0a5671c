/*
 * Checks writing and reading of PNG pictures, on disk and in memory. The disk tests work in a
 * folder of their own and also look at which files remain after a success or a failure. The memory
 * tests encode a bitmap into a string, read the pixel format straight from the header bytes, then
 * decode the string and compare pixels with alpha forced to opaque. The last test drives libpng
 * directly to make a 2-bit picture with transparency, a kind the encoder tests do not expect from
 * the encoder, and gives it to the decoder.
 */
#include "export/PngFile.h"

#include <gtest/gtest.h>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "chart/RasterCanvas.h"
#include "chart/ReDraw.h"
#include "data/Error.h"
#include "tests/chart/SyntheticRun.h"

namespace lenta {
namespace {

namespace fs = std::filesystem;

// Gives a test an empty folder and removes it afterwards. Tests that list the folder rely on
// finding nothing there but what they wrote themselves.
class PngFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so two tests of this fixture running at once in
    // separate processes do not clear each other's folder.
    dir_ = fs::temp_directory_path() / ("lenta-png-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed never reached TearDown, so leftovers of the same name go first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path dir_;
};

TEST_F(PngFileTest, RoundTripKeepsEveryPixelAndLeavesOnlyTheFile) {
  Bitmap bitmap(7, 5);
  for (int32_t y = 0; y < 5; ++y) {
    // The mask keeps the colour out of the alpha byte: at x = 6, y = 4 the sum is 0x14EF3DE, which
    // needs more than 24 bits and becomes 0x4EF3DE. Alpha is 0xFF throughout because pixels read
    // back as opaque, and the comparison below is of whole pixels.
    for (int32_t x = 0; x < 7; ++x) bitmap.At(x, y) = 0xFF000000u | (static_cast<uint32_t>(x * 0x2301F7 + y * 0x1F3A05) & 0xFFFFFFu);
  }
  const std::string path = (dir_ / "chart.png").string();
  WritePng(bitmap, path);
  EXPECT_EQ(Files(), std::vector<std::string>{"chart.png"});
  const Bitmap back = ReadPng(path);
  EXPECT_EQ(back.Width, 7);
  EXPECT_EQ(back.Height, 5);
  EXPECT_EQ(back.Pixels, bitmap.Pixels);

  // Writing again replaces the file.
  bitmap.At(3, 2) = 0xFF00FF00u;
  WritePng(bitmap, path);
  EXPECT_EQ(ReadPng(path).Pixels, bitmap.Pixels);
  EXPECT_EQ(Files(), std::vector<std::string>{"chart.png"});
}

// The folder is not created on the way: the write has to fail as an input/output error, and
// neither the missing folder nor a stray file beside it may appear.
TEST_F(PngFileTest, WriteIntoMissingFolderFailsAndLeavesNoFile) {
  const fs::path missing = dir_ / "missing";
  try {
    WritePng(Bitmap(4, 4), (missing / "chart.png").string());
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Kind(), ErrorKind::InOut);
    EXPECT_STREQ(e.what(), "File not found");
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(Files().empty());
}

TEST_F(PngFileTest, ReadFailsOnMissingOrBrokenFile) {
  EXPECT_THROW(ReadPng((dir_ / "none.png").string()), Error);
  const fs::path broken = dir_ / "broken.png";
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // ReadPng opens the file.
  std::ofstream(broken) << "not a picture";
  try {
    ReadPng(broken.string());
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Kind(), ErrorKind::InOut);
  }
  // A picture cut short fails too.
  const fs::path whole = dir_ / "whole.png";
  WritePng(Bitmap(50, 50, 0xFF808080u), whole.string());
  // The half cut off holds at least the closing IEND chunk, so the data ends before the picture
  // does.
  fs::resize_file(whole, fs::file_size(whole) / 2);
  EXPECT_THROW(ReadPng(whole.string()), Error);
}

// Joins the parts in the order the encoder hands them over, which gives the whole file as one
// string.
std::string Encoded(const Bitmap& bitmap, const PngOptions& options = {}) {
  std::string bytes;
  EncodePng(bitmap, [&bytes](std::string_view part) { bytes.append(part); }, options);
  return bytes;
}

// The bit depth and colour type of the header chunk, which comes first.
struct PngFormat {
  int Depth;
  int ColorType;
  bool operator==(const PngFormat&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PngFormat& f) {
  return out << "depth " << f.Depth << " colour type " << f.ColorType;
}

// Goes by the fixed layout of a PNG start instead of a decoder, so it shows what was stored and
// not what it expands to. at() throws on a string too short to hold the header, and the unsigned
// cast keeps a byte above 127 from turning negative.
PngFormat FormatOf(const std::string& png) {
  constexpr size_t kDepthAt = 24;  // signature 8, chunk length and name 8, width and height 8
  return {static_cast<unsigned char>(png.at(kDepthAt)), static_cast<unsigned char>(png.at(kDepthAt + 1))};
}

// Takes a copy, so the caller's bitmap keeps its alpha. The encoder does not store alpha, hence
// what is read back can only equal the source once its pixels are made opaque.
Bitmap Opaque(Bitmap bitmap) {
  for (uint32_t& p : bitmap.Pixels) p |= 0xFF000000u;
  return bitmap;
}

struct ColorCase {
  int32_t Width;
  int32_t Height;
  int Colors;
  PngFormat Expected;
};

// Pictures of a given number of colours, in runs of random length (from one
// pixel to several rows) and of random alpha, at widths around the eight
// pixels the encoder takes at once: indexed at 4 bits up to 16 colours, at 8
// bits up to 256, RGB beyond; every pixel reads back, opaque.
TEST(PngEncoding, PaletteWhenTheColoursFitAndEveryPixelReadsBack) {
  constexpr PngFormat kNibbles{4, PNG_COLOR_TYPE_PALETTE};
  constexpr PngFormat kBytes{8, PNG_COLOR_TYPE_PALETTE};
  constexpr PngFormat kRgb{8, PNG_COLOR_TYPE_RGB};
  // The colour counts sit on both sides of the limits: 16 and 17, 256 and 257. At 4 bits an odd
  // width ends in a half-used byte: 985 pixels take 493 bytes, the last with one pixel in it.
  const ColorCase cases[] = {
      {1, 1, 1, kNibbles},     {7, 3, 2, kNibbles},     {8, 8, 16, kNibbles},   {9, 40, 16, kNibbles},
      {33, 30, 17, kBytes},    {64, 64, 256, kBytes},   {31, 50, 257, kRgb},    {120, 90, 5000, kRgb},
      {985, 20, 12, kNibbles},
  };
  std::mt19937 random(11);
  for (const ColorCase& c : cases) {
    std::vector<uint32_t> colors;
    // The factor is odd, so different i differ in their low 24 bits and the picture has as many
    // colours as the case says. From i = 222 on the sum runs over into the alpha byte, which does
    // not matter as alpha is not stored.
    for (int i = 0; i < c.Colors; ++i) colors.push_back(static_cast<uint32_t>(i) * 0x010305u + 0x203040u);
    Bitmap bitmap(c.Width, c.Height);
    size_t at = 0;
    // Every colour once, then runs of random colours.
    for (; at < bitmap.Pixels.size() && at < colors.size(); ++at) bitmap.Pixels[at] = colors[at];
    while (at < bitmap.Pixels.size()) {
      const uint32_t color = colors[random() % colors.size()];
      const size_t run = 1 + random() % (random() % 4 == 0 ? 3 * static_cast<size_t>(c.Width) : 12);
      for (size_t i = 0; i < run && at < bitmap.Pixels.size(); ++i, ++at) {
        // Alpha varies even inside a run. An encoder that told colours apart by alpha too would
        // count up to twice as many, and a case of 16 would no longer fit 4 bits.
        bitmap.Pixels[at] = (random() % 2 == 0 ? 0xFF000000u : 0x12000000u) | color;
      }
    }
    // With fewer pixels than colours the first loop would stop early and the expected format would
    // be wrong.
    ASSERT_LE(static_cast<size_t>(c.Colors), bitmap.Pixels.size());
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + ", " + std::to_string(c.Colors) +
                 " colours");
    const std::string indexed = Encoded(bitmap);
    EXPECT_EQ(FormatOf(indexed), c.Expected);
    EXPECT_EQ(DecodePng(indexed).Pixels, Opaque(bitmap).Pixels);
    for (PngRowFilter filter : {PngRowFilter::None, PngRowFilter::Adaptive}) {
      // The filter alters only how rows are stored, so the pixels read back must not depend on it.
      EXPECT_EQ(DecodePng(Encoded(bitmap, {true, 9, filter})).Pixels, Opaque(bitmap).Pixels);
    }
    // Without a palette: RGB, the same pixels.
    const std::string rgb = Encoded(bitmap, {.Palette = false});
    EXPECT_EQ(FormatOf(rgb), kRgb);
    EXPECT_EQ(DecodePng(rgb).Pixels, Opaque(bitmap).Pixels);
  }
}

// A chart as the window draws it is a 4-bit indexed picture, no larger than
// its RGB file, with the same pixels.
TEST(PngEncoding, AChartIsAFourBitPicture) {
  const lenta::Run run = test::SyntheticRun(3000);
  Bitmap bitmap(985, 601);
  RasterCanvas canvas(bitmap);
  ReDraw(run, test::StartView(), canvas, ViewSettings{25, false, true}, 0);
  const std::string indexed = Encoded(bitmap);
  // Four bits index at most 16 colours, so a chart drawn with a 17th fails here.
  EXPECT_EQ(FormatOf(indexed), (PngFormat{4, PNG_COLOR_TYPE_PALETTE}));
  EXPECT_LE(indexed.size(), Encoded(bitmap, {.Palette = false}).size());
  EXPECT_EQ(DecodePng(indexed).Pixels, Opaque(bitmap).Pixels);
}

// An indexed picture as other programs write it: 2 bits a pixel and a
// transparency chunk, which makes the palette expand to RGBA.
struct OtherPng {
  std::string Bytes;
  char Message[128] = {};
};

void OnOtherError(png_structp png, png_const_charp message) {
  std::snprintf(static_cast<OtherPng*>(png_get_error_ptr(png))->Message, sizeof OtherPng::Message, "%s", message);
  // libpng does not allow an error handler to return. The jump lands at the setjmp in
  // WriteTwoBitPng, which then gives false, with the message already kept in OtherPng.
  png_longjmp(png, 1);
}

void OnOtherWrite(png_structp png, png_bytep data, size_t length) {
  static_cast<OtherPng*>(png_get_io_ptr(png))->Bytes.append(reinterpret_cast<const char*>(data), length);
}

// Only plain data lives across the setjmp.
bool WriteTwoBitPng(OtherPng& out, png_structp png, png_infop info, const png_color* palette, const png_byte* alpha,
                    png_bytep row, uint32_t width, uint32_t height) {
  // The first pass gives 0 and goes on; a jump from the error handler arrives here with a value
  // other than 0. The structs are left to the caller, who frees them on either result.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &out, OnOtherWrite, nullptr);
  png_set_IHDR(png, info, width, height, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 4);
  png_set_tRNS(png, info, alpha, 4, nullptr);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y) {
    // Pixel x has index (x + y) % 4, four to a byte, the first highest.
    for (uint32_t b = 0; b < (width + 3) / 4; ++b) {
      unsigned byte = 0;
      // Row 0 starts with the indexes 0, 1, 2, 3, which pack to 0x1B; row 1 starts with 1, 2, 3,
      // 0, which pack to 0x6C. At width 13 a row takes 4 bytes, and the last three pixels of the
      // fourth are padding.
      for (uint32_t k = 0; k < 4; ++k) byte = byte << 2 | ((4 * b + k + y) % 4);
      row[b] = static_cast<png_byte>(byte);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

TEST(PngDecoding, ReadsATwoBitPaletteWithTransparency) {
  const png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
  const png_byte alpha[4] = {255, 0, 128, 255};
  constexpr uint32_t kWidth = 13, kHeight = 3;
  OtherPng out;
  png_byte row[(kWidth + 3) / 4];
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, OnOtherError, nullptr);
  png_infop info = png_create_info_struct(png);
  const bool written = WriteTwoBitPng(out, png, info, palette, alpha, row, kWidth, kHeight);
  // Freed before the assertion, because a failed ASSERT leaves the test at once.
  png_destroy_write_struct(&png, &info);
  ASSERT_TRUE(written) << out.Message;

  const Bitmap bitmap = DecodePng(out.Bytes);
  ASSERT_EQ(bitmap.Width, static_cast<int32_t>(kWidth));
  ASSERT_EQ(bitmap.Height, static_cast<int32_t>(kHeight));
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const png_color& c = palette[(x + y) % 4];
      // Alpha is dropped, not blended: index 1 has alpha 0 and still reads as opaque green,
      // 0xFF00FF00.
      EXPECT_EQ(bitmap.At(static_cast<int32_t>(x), static_cast<int32_t>(y)),
                0xFF000000u | uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue)
          << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace lenta
