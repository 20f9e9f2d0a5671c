/*
 * Hashes through a libcrypto EVP context kept behind a pointer. Add feeds that context, and Finish
 * takes the digest and restarts it at once, so one object can hash several streams in turn.
 */
#include "data/Sha256.h"

#include <openssl/evp.h>

#include <new>

namespace lenta {

struct Sha256::Context {
  Context() : Md(EVP_MD_CTX_new()) {
    if (Md == nullptr) throw std::bad_alloc();
    Start();
  }
  ~Context() { EVP_MD_CTX_free(Md); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // libcrypto fails here only when it cannot allocate.
  void Start() const {
    if (EVP_DigestInit_ex(Md, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
  }

  EVP_MD_CTX* Md;
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {}
// Defaulted here, where Context is complete, because unique_ptr needs the whole type to delete it.
Sha256::~Sha256() = default;
// The source is left without a context and must be assigned anew before Finish or a non-empty Add.
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Add(std::string_view bytes) {
  if (bytes.empty()) return;
  EVP_DigestUpdate(context_->Md, bytes.data(), bytes.size());
}

Sha256::Digest Sha256::Finish() {
  Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->Md, digest.data(), &length);
  context_->Start();
  return digest;
}

std::string Sha256::Hex(const Digest& digest) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * digest.size());
  for (uint8_t byte : digest) {
    // High half first: 0xA7 gives "a7".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 hash;
  hash.Add(bytes);
  return Sha256::Hex(hash.Finish());
}

}  // namespace lenta
