// The strict JSON reader by itself: each token as asked for, the faults at
// the place they start with its line, and the message id of its caller.
#include "export/JsonReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/Error.h"

namespace lenta {
namespace {

// The longest key, in bytes, that the readers here accept. One fault case builds a key of
// kKeyBytes + 1 = 17 bytes but spells the limit out as "16 bytes", so a new value here needs that
// text changed too.
constexpr size_t kKeyBytes = 16;

TEST(JsonReaderTest, ReadsAnObjectOfEveryKindOfValue) {
  // The text opens with a UTF-8 byte order mark and breaks its line with CR LF. 9007199254740993
  // is 2^53 + 1, which a double cannot hold, so reading it by way of double would give another
  // number.
  JsonReader in("\xEF\xBB\xBF{\"n\": -12, \"big\": 9007199254740993, \"x\": 2.5e-1, \"t\": \"a\\u00e9\\ud83d\\ude00\\n\",\r\n"
                "\t\"ok\": false, \"none\": null, \"list\": [1, 2]}  \n",
                MessageId::ReviewMalformed, kKeyBytes);
  in.Expect('{');
  // Nothing here takes a comma by itself: Key passes the one before a later member, and Array the
  // brackets and the commas between items.
  in.Key("n", true);
  EXPECT_EQ(in.NumberOf<int32_t>(), -12);
  in.Key("big");
  EXPECT_EQ(in.NumberOf<int64_t>(), 9007199254740993);
  in.Key("x");
  EXPECT_EQ(in.NumberOf<double>(), 0.25);
  in.Key("t");
  EXPECT_EQ(in.String(64), "a\u00e9\U0001F600\n");
  in.Key("ok");
  EXPECT_FALSE(in.Bool());
  in.Key("none");
  EXPECT_TRUE(in.Null());
  in.Key("list");
  std::vector<long double> items;
  in.Array([&] { items.push_back(in.NumberOf<long double>()); });
  EXPECT_EQ(items, (std::vector<long double>{1, 2}));
  // The reader stands just behind the list, on the second line: CR LF counts as one line break.
  EXPECT_EQ(in.LineAt(in.Position()), 2);
  in.Expect('}');
  EXPECT_NO_THROW(in.End("more"));
}

TEST(JsonReaderTest, NamesTheFaultAtItsStartWithTheCallersId) {
  struct Case {
    const char* Name;
    std::string Text;
    std::function<void(JsonReader&)> Read;
    std::string Fault;
    int64_t Line;
  };
  // Several texts lie one step past what is allowed: 2147483648 is the largest int32_t plus one,
  // and "abcd" has one byte more than the 3 asked for. 0xC3 opens a two-byte sequence that '('
  // cannot continue.
  const Case cases[] = {
      {"another key", "{\n\"b\": 1}", [](JsonReader& in) { in.Expect('{'), in.Key("a", true); }, "\"a\" expected", 2},
      {"a key longer than keys are", "{\"" + std::string(kKeyBytes + 1, 'a') + "\": 1}",
       [](JsonReader& in) { in.Expect('{'), in.Key("a", true); }, "a text longer than 16 bytes", 1},
      {"a fraction for a whole number", "\n\n1.5", [](JsonReader& in) { in.NumberOf<int32_t>(); },
       "a whole number expected", 3},
      {"beyond int32_t", "2147483648", [](JsonReader& in) { in.NumberOf<int32_t>(); }, "a whole number expected", 1},
      {"a leading zero", "01", [](JsonReader& in) { in.NumberOf<double>(); }, "a number expected", 1},
      {"beyond double", "1e999", [](JsonReader& in) { in.NumberOf<double>(); }, "a number expected", 1},
      {"a text too long", "\"abcd\"", [](JsonReader& in) { in.String(3); }, "a text longer than 3 bytes", 1},
      {"a lone surrogate", "\"\\udc00\"", [](JsonReader& in) { in.String(8); }, "a lone surrogate", 1},
      {"a broken UTF-8 byte", "\"\xC3(\"", [](JsonReader& in) { in.String(8); }, "a byte that is not UTF-8", 1},
      {"what follows", "1\n x", [](JsonReader& in) { in.NumberOf<int32_t>(), in.End("nothing more"); },
       "nothing more", 2},
  };
  for (const Case& c : cases) {
    JsonReader in(c.Text, MessageId::ReviewMalformed, kKeyBytes);
    try {
      c.Read(in);
      ADD_FAILURE() << c.Name << ": read";
    } catch (const Error& e) {
      EXPECT_EQ(e.Id(), MessageId::ReviewMalformed) << c.Name;
      EXPECT_EQ(e.Subject(), c.Fault) << c.Name;
      EXPECT_EQ(e.Line(), c.Line) << c.Name;
    }
  }
}

}  // namespace
}  // namespace lenta
