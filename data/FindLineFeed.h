#pragma once
// The search for the line feed that ends a line, shared by the readers.
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lenta {

// The first line feed in `bytes`, or nullptr. Most lines are short, and
// looking at their first bytes 16 at a time in line is quicker than a call;
// longer lines go on with memchr. The search never reads past the bytes
// given.
inline const char* FindLineFeed(std::string_view bytes) {
  constexpr char kLineFeed = '\n';
  const char* p = bytes.data();
  std::size_t left = bytes.size();
#if defined(__SSE2__)
  constexpr std::size_t kChunk = 16;
  constexpr int kInlineChunks = 4;
  const __m128i lineFeed = _mm_set1_epi8(kLineFeed);
  for (int i = 0; i < kInlineChunks && left >= kChunk; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lineFeed)));
    if (hits != 0) return p + std::countr_zero(hits);
    p += kChunk;
    left -= kChunk;
  }
#endif
  if (left == 0) return nullptr;
  return static_cast<const char*>(std::memchr(p, kLineFeed, left));
}

}  // namespace lenta
