#pragma once
// SHA-256 (FIPS 180-4) of a byte stream fed in pieces of any size: the
// digest that names a recording in a summary, the same as sha256sum gives.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lenta {

class Sha256 {
 public:
  static constexpr size_t kDigestBytes = 32;
  using Digest = std::array<uint8_t, kDigestBytes>;

  // The compression runs on the processor's SHA instructions where it has
  // them; Portable keeps to plain C++ (tests of both).
  enum class Engine { Best, Portable };
  explicit Sha256(Engine engine = Engine::Best);

  void Add(std::string_view bytes);
  // The digest of everything added; the hash then starts again, empty.
  Digest Finish();

  // A digest as 64 lowercase hexadecimal digits.
  static std::string Hex(const Digest& digest);

 private:
  void Compress(const unsigned char* blocks, size_t count);

  Engine engine_;
  std::array<uint32_t, 8> state_;
  uint64_t length_ = 0;  // bytes added
  std::array<unsigned char, 64> pending_{};  // a block not yet whole
  size_t pendingBytes_ = 0;
};

// The digest of `bytes` in hexadecimal.
std::string Sha256Hex(std::string_view bytes);

}  // namespace lenta
