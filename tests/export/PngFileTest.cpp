#include "export/PngFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/Error.h"

namespace lenta {
namespace {

namespace fs = std::filesystem;

class PngFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lenta-png-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
  fs::resize_file(whole, fs::file_size(whole) / 2);
  EXPECT_THROW(ReadPng(whole.string()), Error);
}

}  // namespace
}  // namespace lenta
