#pragma once
// SHA-256 (FIPS 180-4) of a byte stream fed in pieces of any size: the
// digest that names a recording in a summary, the same as sha256sum gives.
// The hashing is libcrypto's, on the processor's SHA instructions where it
// has them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lenta {

class Sha256 {
 public:
  static constexpr size_t kDigestBytes = 32;
  using Digest = std::array<uint8_t, kDigestBytes>;

  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;

  void Add(std::string_view bytes);
  // The digest of everything added; the hash then starts again, empty.
  Digest Finish();

  // A digest as 64 lowercase hexadecimal digits.
  static std::string Hex(const Digest& digest);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// The digest of `bytes` in hexadecimal.
std::string Sha256Hex(std::string_view bytes);

}  // namespace lenta
