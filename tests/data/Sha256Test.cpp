// SHA-256 against the published test vectors and at the lengths where the
// padding takes a second block, fed whole and in pieces of every size.
#include "data/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace lenta {
namespace {

std::string Counting(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i % 256);
  return bytes;
}

struct Vector {
  std::string Message;
  const char* Digest;
};

TEST(Sha256, GivesTheKnownDigests) {
  const Vector vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // 55 bytes leave room for the length in the last block, 56 do not.
      {Counting(55), "463eb28e72f82e0a96c0a4cc53690c571281131f672aa229e0d45ae59b598b59"},
      {Counting(56), "da2ae4d6b36748f2a318f23e7ab1dfdf45acdc9d049bd80e59de82a60895f562"},
      {Counting(63), "29af2686fd53374a36b0846694cc342177e428d1647515f078784d69cdb9e488"},
      {Counting(64), "fdeab9acf3710362bd2658cdc9a29e8f9c757fcf9811603a8c447cd1d9151108"},
      {Counting(65), "4bfd2c8b6f1eec7a2afeb48b934ee4b2694182027e6d0fc075074f2fabb31781"},
      {Counting(119), "da18797ed7c3a777f0847f429724a2d8cd5138e6ed2895c3fa1a6d39d18f7ec6"},
      {Counting(120), "f52b23db1fbb6ded89ef42a23ce0c8922c45f25c50b568a93bf1c075420bbb7c"},
  };
  for (const Vector& v : vectors) {
    EXPECT_EQ(Sha256Hex(v.Message), v.Digest) << v.Message.size() << " bytes";
  }
}

TEST(Sha256, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  const std::string message = Counting(1280);
  const std::string whole = "d414b085826eb06778483ba35564dc849e643359f69ed9747878ba6e54985bed";
  Sha256 hash;
  for (size_t piece = 1; piece <= 130; ++piece) {
    for (size_t at = 0; at < message.size(); at += piece) hash.Add(std::string_view(message).substr(at, piece));
    // Each digest starts the hash again.
    EXPECT_EQ(Sha256::Hex(hash.Finish()), whole) << piece;
  }
  // A hash moved from keeps its part added.
  hash.Add(std::string_view(message).substr(0, 640));
  Sha256 moved = std::move(hash);
  moved.Add(std::string_view(message).substr(640));
  EXPECT_EQ(Sha256::Hex(moved.Finish()), whole);
}

}  // namespace
}  // namespace lenta
