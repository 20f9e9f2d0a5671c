/*
 * Hashes a byte stream in blocks of 64 bytes. Add completes a partial block held from earlier
 * calls, passes whole blocks straight from the caller's memory to Compress and keeps the
 * remainder; Finish pads that remainder, compresses it and writes the state out as bytes. Compress
 * chooses the vector routine or the plain one at run time, and both take and leave the state in
 * the same word order, so either can continue the other's work.
 */
#include "data/Sha256.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
// Guards the vector routine, its processor test and the choice in Compress together; without it
// only the portable routine is built.
#define LENTA_SHA_INSTRUCTIONS 1
#endif

namespace lenta {
namespace {

// The header sizes pending_ with a literal 64, which has to agree with this.
constexpr size_t kBlockBytes = 64;

constexpr std::array<uint32_t, 8> kInitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Kept in round order, because the vector routine loads four neighbours at a time from index 4 *
// g.
constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must lie in 1 to 31: at 0 the left shift would be by 32, which is undefined.
constexpr uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

uint32_t BigEndian32(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

void CompressPortable(std::array<uint32_t, 8>& state, const unsigned char* blocks, size_t count) {
  std::array<uint32_t, 8> h = state;
  for (size_t b = 0; b < count; ++b, blocks += kBlockBytes) {
    uint32_t w[64];
    for (int t = 0; t < 16; ++t) w[t] = BigEndian32(blocks + 4 * t);
    // Each word needs those 16, 15, 7 and 2 places back, so the schedule has to be filled in
    // ascending order.
    for (int t = 16; t < 64; ++t) {
      const uint32_t s0 = Rotr(w[t - 15], 7) ^ Rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
      const uint32_t s1 = Rotr(w[t - 2], 17) ^ Rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    // bb and hh carry the doubled names because b already counts blocks and h is the running
    // state.
    uint32_t a = h[0], bb = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int t = 0; t < 64; ++t) {
      const uint32_t t1 =
          hh + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRoundConstants[t] + w[t];
      const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & bb) ^ (a & c) ^ (bb & c));
      hh = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = bb;
      bb = a;
      a = t1 + t2;
    }
    // Unsigned addition wraps modulo 2^32, as the algorithm requires; the sum is the starting
    // state of the next block.
    h[0] += a;
    h[1] += bb;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += hh;
  }
  state = h;
}

#ifdef LENTA_SHA_INSTRUCTIONS
// All three features must be present, since the vector routine is compiled for all of them; a
// processor without the queried CPUID leaf counts as lacking them.
bool HasShaInstructions() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  const bool sha = (ebx >> 29) & 1;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool sse41 = (ecx >> 19) & 1;
  const bool ssse3 = (ecx >> 9) & 1;
  return sha && sse41 && ssse3;
}

// The state lives in two registers as the instructions take it, ABEF and
// CDGH; each instruction does two rounds, and the message schedule four
// words at a time.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressWithShaInstructions(std::array<uint32_t, 8>& state,
                                                                             const unsigned char* blocks,
                                                                             size_t count) {
  // Reverses the bytes inside each 32-bit word and leaves the words in place, the vector form of
  // BigEndian32.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
  // Register names list the words from the highest lane down. The two shuffles reorder the words
  // so that one align and one blend can gather A, B, E, F and C, D, G, H.
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  for (size_t b = 0; b < count; ++b, blocks += kBlockBytes) {
    const __m128i abefBefore = abef, cdghBefore = cdgh;
    __m128i w[4];
#pragma GCC unroll 16
    for (int g = 0; g < 16; ++g) {
      __m128i words;
      if (g < 4) {
        words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * g)), byteSwap);
      } else {
        // w is a ring of the last 16 words, and slot g % 4 holds the oldest four. At g = 4 this
        // starts words 16 to 19 from words 0 to 7, the align below adds words 9 to 12, and the
        // last step brings in words 14 and 15 and the new words themselves.
        __m128i t = _mm_sha256msg1_epu32(w[g % 4], w[(g + 1) % 4]);
        t = _mm_add_epi32(t, _mm_alignr_epi8(w[(g + 3) % 4], w[(g + 2) % 4], 4));
        words = _mm_sha256msg2_epu32(t, w[(g + 3) % 4]);
      }
      w[g % 4] = words;
      const __m128i constants = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRoundConstants[4 * g]));
      __m128i message = _mm_add_epi32(words, constants);
      // Two rounds make a new A, B, E and F, and the old ones become C, D, G
      // and H: each call writes the register the one before read as CDGH.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
      // The round instruction reads only the two low words of the message, so the upper pair moves
      // down for the second two rounds.
      message = _mm_shuffle_epi32(message, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }
  // Undoes the shuffling done on entry, so that state is again in the order A to H.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  dcba = _mm_blend_epi16(feba, dchg, 0xF0);
  hgfe = _mm_alignr_epi8(dchg, feba, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), dcba);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), hgfe);
}
#endif

}  // namespace

Sha256::Sha256(Engine engine) : engine_(engine), state_(kInitialState) {}

void Sha256::Compress(const unsigned char* blocks, size_t count) {
  if (count == 0) return;
#ifdef LENTA_SHA_INSTRUCTIONS
  // The processor is queried once, on the first call that has blocks to compress, and the answer
  // is shared by all hashes.
  static const bool hardware = HasShaInstructions();
  if (hardware && engine_ == Engine::Best) {
    CompressWithShaInstructions(state_, blocks, count);
    return;
  }
#endif
  CompressPortable(state_, blocks, count);
}

void Sha256::Add(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  length_ += left;
  if (pendingBytes_ > 0) {
    // With 36 bytes pending and 30 added, 28 complete the block and 2 remain to be kept below.
    const size_t take = std::min(left, kBlockBytes - pendingBytes_);
    std::memcpy(pending_.data() + pendingBytes_, p, take);
    pendingBytes_ += take;
    p += take;
    left -= take;
    // Still not a whole block: all the input has been taken, and the pending bytes must stay as
    // they are.
    if (pendingBytes_ < kBlockBytes) return;
    Compress(pending_.data(), 1);
    pendingBytes_ = 0;
  }
  Compress(p, left / kBlockBytes);
  p += left / kBlockBytes * kBlockBytes;
  left %= kBlockBytes;
  std::memcpy(pending_.data(), p, left);
  pendingBytes_ = left;
}

Sha256::Digest Sha256::Finish() {
  // The padding: a one bit, zeros up to 8 bytes short of a block's end, and
  // the message's length in bits, big-endian.
  const uint64_t bits = length_ * 8;
  // Two blocks are enough: at most 63 bytes are pending, and the marker and length add 9.
  unsigned char tail[2 * kBlockBytes] = {};
  std::memcpy(tail, pending_.data(), pendingBytes_);
  tail[pendingBytes_] = 0x80;
  // 55 pending bytes need exactly 64 and fit one block; 56 need 65 and take a second.
  const size_t tailBytes = pendingBytes_ + 1 + 8 <= kBlockBytes ? kBlockBytes : 2 * kBlockBytes;
  for (int i = 0; i < 8; ++i) tail[tailBytes - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  Compress(tail, tailBytes / kBlockBytes);
  Digest digest;
  // State words go out with their highest byte first, whatever the machine's byte order.
  for (size_t i = 0; i < state_.size(); ++i) {
    for (int k = 0; k < 4; ++k) digest[4 * i + k] = static_cast<uint8_t>(state_[i] >> (24 - 8 * k));
  }
  *this = Sha256(engine_);
  return digest;
}

std::string Sha256::Hex(const Digest& digest) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * digest.size());
  for (uint8_t byte : digest) {
    // High half first, so the byte 0xA5 becomes "a5".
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
