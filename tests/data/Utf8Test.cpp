#include "data/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace lenta {
namespace {

// A quoted text is cut after 200 characters, never inside one.
TEST(QuotedText, CutsAfter200CharactersNeverInsideOne) {
  const std::string a200(200, 'a'), ya200 = [] {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "я";
    return text;
  }();
  const struct {
    std::string Text;
    std::string Quoted;
  } cases[] = {
      {"", ""},
      {a200, a200},
      {a200 + "b", a200 + "…"},
      {ya200, ya200},
      {ya200 + "я", ya200 + "…"},
      // A byte that is no character counts as one.
      {std::string(199, 'a') + "\xFF" + "bc", std::string(199, 'a') + "\xFF" + "…"},
      {std::string(199, 'a') + "😀😀", std::string(199, 'a') + "😀…"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotedText(c.Text), c.Quoted) << c.Text.size();
}

}  // namespace
}  // namespace lenta
