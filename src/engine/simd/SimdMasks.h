// Byte comparisons of the vector loops turned into bit masks, bit i standing
// for byte i, and the walk over a mask's set bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/simd/SimdLevel.h"

namespace korvane {

#if defined(KORVANE_X86_SIMD)
// The bytes of a comparison that are 0xFF.
inline uint64_t ByteMask(__m128i bytes) {
  return static_cast<uint32_t>(_mm_movemask_epi8(bytes));
}

// The bytes of `low` and then of `high` that are 0xFF, 64 in all. The test
// for none at all comes first: in most rounds of a search nothing is marked,
// and the test is cheaper than the two masks.
KORVANE_AVX2 inline uint64_t ByteMask(__m256i low, __m256i high) {
  const __m256i either = _mm256_or_si256(low, high);
  if (_mm256_testz_si256(either, either)) return 0;
  return static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
         static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
}
#endif

// The place of the lowest set bit of a mask that is not 0.
inline size_t LowestSetBit(uint64_t mask) {
  return static_cast<size_t>(__builtin_ctzll(mask));
}

constexpr size_t kNoSetBit = static_cast<size_t>(-1);

// The lowest set bit of `mask` whose place `accept` takes, or kNoSetBit.
template <typename Accept>
inline size_t FirstAcceptedBit(uint64_t mask, const Accept& accept) {
  for (; mask != 0; mask &= mask - 1) {
    const size_t bit = LowestSetBit(mask);
    if (accept(bit)) return bit;
  }
  return kNoSetBit;
}

}  // namespace korvane
