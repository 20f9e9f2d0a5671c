#pragma once
// Two PDFs compared as a reader sees them: the same number of pages, each
// of the same size, the same text, and chosen pages rasterised by poppler
// at 600 dpi without anti-aliasing to the same pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/export/PopplerTools.h"

namespace lenta::test {

// pdfinfo's page count and page sizes of a PDF.
inline std::string PageSizes(const std::string& pdf, const std::string& scratch) {
  const std::string info = scratch + ".info";
  if (RunTool({"pdfinfo", "-f", "1", "-l", "100000", pdf}, info) != 0) return {};
  std::string sizes;
  std::istringstream lines(ReadFileText(info));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Pages:") || (line.starts_with("Page ") && line.find("size:") != std::string::npos)) {
      sizes += line + "\n";
    }
  }
  return sizes;
}

// `pages` are 1-based.
inline void ExpectSamePages(const std::string& expected, const std::string& actual, const std::vector<int>& pages,
                            const std::string& scratch) {
  const std::string sizes = PageSizes(expected, scratch);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(PageSizes(actual, scratch), sizes);
  ASSERT_EQ(RunTool({"pdftotext", expected, scratch + ".expected.txt"}), 0);
  ASSERT_EQ(RunTool({"pdftotext", actual, scratch + ".actual.txt"}), 0);
  EXPECT_EQ(ReadFileText(scratch + ".actual.txt"), ReadFileText(scratch + ".expected.txt"));
  for (int page : pages) {
    auto raster = [&](const std::string& pdf) {
      const std::vector<std::string> args = {"pdftoppm", "-r",  "600",           "-aa",        "no",
                                             "-aaVector", "no", "-f",            std::to_string(page),
                                             "-l",        std::to_string(page), "-singlefile", pdf,
                                             scratch};
      EXPECT_EQ(RunTool(args), 0) << pdf << " page " << page;
      return ReadFileText(scratch + ".ppm");
    };
    const std::string want = raster(expected);
    ASSERT_GT(want.size(), 1000u) << "page " << page;
    EXPECT_TRUE(raster(actual) == want) << "page " << page << " differs";
  }
}

}  // namespace lenta::test
