#include "export/PdfPages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "data/Error.h"
#include "export/OutputFile.h"
#include "export/VectorFile.h"
#include "tests/data/TempDir.h"
#include "tests/export/PopplerTools.h"

namespace lenta {
namespace {

// Contiguous parts of at least kMinPagesPerPart pages, no more than the
// threads, as even as whole pages allow.
TEST(PdfPartStarts, CutsThePagesIntoEvenPartsOfEnoughPages) {
  struct Case {
    int64_t count;
    int threads;
    std::vector<int64_t> starts;
  };
  const Case cases[] = {
      {1, 8, {0}},
      {15, 8, {0}},
      {16, 8, {0, 8}},
      {24, 3, {0, 8, 16}},
      {25, 3, {0, 8, 16}},
      {100, 1, {0}},
      {100, 0, {0}},
      {923, 15, {0, 61, 123, 184, 246, 307, 369, 430, 492, 553, 615, 676, 738, 799, 861}},
  };
  for (const Case& c : cases) EXPECT_EQ(PdfPartStarts(c.count, c.threads), c.starts) << c.count << " " << c.threads;
}

// Each page names its number; the lead pages come first, of their own size,
// then the numbered pages in order whatever part drew them.
TEST(WritePdfPages, JoinsThePartsInOrderAfterTheLeadPages) {
  const testing::TempDir dir;
  const std::string pdf = (dir.Path() / "pages.pdf").string();
  constexpr int64_t kCount = 40;
  const PdfLeadPages lead{300, 200, [](VectorDocument& document) {
                            document.Page().PageText(10, 20, 12, "lead one", clBlack);
                            document.NextPage(300, 200);
                            document.Page().PageText(10, 20, 12, "lead two", clBlack);
                          }};
  {
    OutputFile out(pdf);
    WritePdfPages(
        out, 4, 200, 300, kCount,
        [](VectorSink& sink, int64_t k) { sink.PageText(10, 20, 12, "page " + std::to_string(k), clBlack); },
        &lead);
    out.Commit();
  }
  const std::string text = (dir.Path() / "pages.txt").string();
  ASSERT_EQ(test::RunTool({"pdftotext", pdf, text}), 0);
  std::string expected = "lead one\n\n\flead two\n\n\f";
  for (int64_t k = 0; k < kCount; ++k) expected += "page " + std::to_string(k) + "\n\n\f";
  EXPECT_EQ(test::ReadFileText(text), expected);
  const std::string info = (dir.Path() / "info.txt").string();
  ASSERT_EQ(test::RunTool({"pdfinfo", "-f", "1", "-l", "3", pdf}, info), 0);
  const std::string sizes = test::ReadFileText(info);
  EXPECT_NE(sizes.find("Pages:           42"), std::string::npos) << sizes;
  EXPECT_NE(sizes.find("Page    2 size:  300 x 200 pts"), std::string::npos) << sizes;
  EXPECT_NE(sizes.find("Page    3 size:  200 x 300 pts"), std::string::npos) << sizes;
  EXPECT_NE(sizes.find("Creator:         lenta"), std::string::npos) << sizes;
}

// A page that fails to draw on any part fails the document, which is not
// put in place.
TEST(WritePdfPages, PassesOnWhatAPartThrows) {
  const testing::TempDir dir;
  const std::string pdf = (dir.Path() / "failed.pdf").string();
  for (int64_t failing : {int64_t{0}, int64_t{37}}) {
    std::atomic<int64_t> drawn = 0;
    try {
      OutputFile out(pdf);
      WritePdfPages(out, 4, 200, 300, 40, [&](VectorSink&, int64_t k) {
        ++drawn;
        if (k == failing) throw Error(ErrorKind::Limit, "page " + std::to_string(k));
      });
      out.Commit();
      ADD_FAILURE() << "written";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "page " + std::to_string(failing));
    }
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_GT(drawn.load(), 0);
  }
}

}  // namespace
}  // namespace lenta
