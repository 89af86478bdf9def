// The vector test of a filter position whose bytes are one byte, or a byte
// and the one with bit 0x20 more (an ASCII letter in either case): the byte
// read, with the position's case bit set, is compared with its byte. Both
// finders' loops take it (TwoPositionFilter.h) for such positions.
#pragma once

#include "engine/simd/SimdLevel.h"

namespace korvane {

// `Position` has `byte` and `caseBit` (0 or 0x20).
template <typename Position>
struct ByteOrCaseLanes {
#if defined(KORVANE_X86_SIMD)
  struct Splatted16 {
    __m128i byte, caseBit;
  };
  struct Splatted32 {
    __m256i byte, caseBit;
  };
  struct Splatted64 {
    __m512i byte, caseBit;
  };

  static Splatted16 Splat(Sse2, const Position& position) {
    return {_mm_set1_epi8(static_cast<char>(position.byte)),
            _mm_set1_epi8(static_cast<char>(position.caseBit))};
  }

  static __m128i Match(const Splatted16& position, __m128i v) {
    return _mm_cmpeq_epi8(_mm_or_si128(v, position.caseBit), position.byte);
  }

  KORVANE_AVX2 static Splatted32 Splat(Avx2, const Position& position) {
    return {_mm256_set1_epi8(static_cast<char>(position.byte)),
            _mm256_set1_epi8(static_cast<char>(position.caseBit))};
  }

  KORVANE_AVX2 static __m256i Match(const Splatted32& position, __m256i v) {
    return _mm256_cmpeq_epi8(_mm256_or_si256(v, position.caseBit), position.byte);
  }

  KORVANE_AVX512 static Splatted64 Splat(Avx512, const Position& position) {
    return {_mm512_set1_epi8(static_cast<char>(position.byte)),
            _mm512_set1_epi8(static_cast<char>(position.caseBit))};
  }

  KORVANE_AVX512 static __mmask64 Match(const Splatted64& position, __m512i v, __mmask64 within) {
    return _mm512_mask_cmpeq_epi8_mask(within, _mm512_or_si512(v, position.caseBit), position.byte);
  }
#endif
};

}  // namespace korvane
