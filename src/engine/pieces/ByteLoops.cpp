/*
 * Counts line feeds or a given byte and finds a byte's last place in a range, with a body for each
 * of several instruction sets. The functions at the end get a level tag from AtActiveSimdLevel,
 * and the tag's type picks the overload. The vector counters count in byte-wide lanes and sum
 * these into wider ones before a lane can overflow, so the chunk size and the limits on rounds are
 * part of their correctness.
 */
#include "engine/pieces/ByteLoops.h"

#include <algorithm>
#include <cstring>

#include "engine/simd/SimdLevel.h"

namespace korvane {
namespace {

// The vector loops step through a chunk by up to 128 bytes, so this must stay a multiple of 128,
// and small enough that no byte lane counts past 255.
constexpr size_t kChunk = kLineFeedChunk;

// ---------------------------------------------------------------------------
// Line feeds of whole chunks (see CountLineFeedsOfChunks).

const char* CountLineFeedsOfChunks(Portable, const char* p, const char* end, int64_t& lineFeeds) {
  // Counting ends at the first chunk without a line feed, or when less than a chunk is left. The
  // returned pointer is where it stopped: the bytes from there on are not counted, and `lineFeeds`
  // is added to, not reset.
  while (static_cast<size_t>(end - p) >= kChunk) {
    int64_t inChunk = 0;
    for (size_t i = 0; i < kChunk; ++i) inChunk += p[i] == '\n';
    if (inChunk == 0) break;
    lineFeeds += inChunk;
    p += kChunk;
  }
  return p;
}

#if defined(KORVANE_X86_SIMD)
const char* CountLineFeedsOfChunks(Sse2, const char* p, const char* end, int64_t& lineFeeds) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;  // two 64-bit sums
  while (static_cast<size_t>(end - p) >= kChunk) {
    // Per-lane counts, at most kChunk / 16 = 32 each.
    __m128i lanes = zero;
    for (size_t i = 0; i < kChunk; i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      // A lane that matches compares to 0xFF, which is -1, so subtracting the result counts one
      // up.
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, lf));
    }
    // All 16 lanes are zero: no line feed in this chunk. Leaving before `p` moves returns the same
    // place as the portable loop.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(lanes, zero)) == 0xFFFF) break;
    // Adds eight lanes into each 64-bit half, up to 8 * 32 = 256 for a chunk, which a byte could
    // not hold.
    sums = _mm_add_epi64(sums, _mm_sad_epu8(lanes, zero));
    p += kChunk;
  }
  lineFeeds += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
  return p;
}

KORVANE_AVX2 const char* CountLineFeedsOfChunks(Avx2, const char* p, const char* end,
                                                int64_t& lineFeeds) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i zero = _mm256_setzero_si256();
  __m256i sums = zero;  // four 64-bit sums
  while (static_cast<size_t>(end - p) >= kChunk) {
    // Two sets of per-lane counts, at most kChunk / 64 = 8 each, so that the
    // additions of a chunk form two chains, not one.
    __m256i even = zero, odd = zero;
    for (size_t i = 0; i < kChunk; i += 64) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
      even = _mm256_sub_epi8(even, _mm256_cmpeq_epi8(a, lf));
      odd = _mm256_sub_epi8(odd, _mm256_cmpeq_epi8(b, lf));
    }
    const __m256i lanes = _mm256_add_epi8(even, odd);
    if (_mm256_testz_si256(lanes, lanes)) break;
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(lanes, zero));
    p += kChunk;
  }
  // The four sums are folded into two, and those two are added up below.
  const __m128i half =
      _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  lineFeeds += _mm_cvtsi128_si64(half) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half));
  return p;
}

KORVANE_AVX512 const char* CountLineFeedsOfChunks(Avx512, const char* p, const char* end,
                                                  int64_t& lineFeeds) {
  const __m512i lf = _mm512_set1_epi8('\n');
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i zero = _mm512_setzero_si512();
  __m512i sums = zero;  // eight 64-bit sums
  while (static_cast<size_t>(end - p) >= kChunk) {
    // Per-lane counts in two chains, at most kChunk / 128 = 4 each: a compare
    // gives the mask of the line feeds, and the lanes it marks count one up.
    __m512i even = zero, odd = zero;
    for (size_t i = 0; i < kChunk; i += 128) {
      const __mmask64 a = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + i), lf);
      const __mmask64 b = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + i + 64), lf);
      even = _mm512_mask_add_epi8(even, a, even, one);
      odd = _mm512_mask_add_epi8(odd, b, odd, one);
    }
    const __m512i lanes = _mm512_add_epi8(even, odd);
    // The mask has a bit for each 64-bit lane that is not zero, so 0 means a chunk without a line
    // feed.
    if (_mm512_test_epi64_mask(lanes, lanes) == 0) break;
    sums = _mm512_add_epi64(sums, _mm512_sad_epu8(lanes, zero));
    p += kChunk;
  }
  int64_t parts[8];
  _mm512_storeu_si512(parts, sums);
  for (int64_t part : parts) lineFeeds += part;
  return p;
}
#endif

// ---------------------------------------------------------------------------
// CountByte

size_t CountByte(Portable, const char* text, size_t length, char byte) {
  size_t count = 0;
  for (size_t i = 0; i < length; ++i) count += text[i] == byte;
  return count;
}

#if defined(KORVANE_X86_SIMD)
size_t CountByte(Sse2, const char* text, size_t length, char byte) {
  size_t count = 0;
  size_t i = 0;
  const __m128i wanted = _mm_set1_epi8(byte);
  // A lane would wrap to 0 at its 256th match, hence the limit on rounds. With 5000 bytes there
  // are 312 whole blocks: 255 rounds, then 57, and 8 bytes are left for the portable loop.
  while (length - i >= 16) {
    // Per-lane counters of at most 255 rounds, then summed.
    const size_t rounds = std::min<size_t>((length - i) / 16, 255);
    __m128i lanes = _mm_setzero_si128();
    for (size_t r = 0; r < rounds; ++r, i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, wanted));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    // Each half's sum is at most 8 * 255 = 2040, so the 16 bits read at word 4, the lowest of the
    // upper half, hold all of it.
    count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
  return count + CountByte(Portable{}, text + i, length - i, byte);
}

KORVANE_AVX2 size_t CountByte(Avx2, const char* text, size_t length, char byte) {
  size_t count = 0;
  size_t i = 0;
  const __m256i wanted = _mm256_set1_epi8(byte);
  while (length - i >= 32) {
    const size_t rounds = std::min<size_t>((length - i) / 32, 255);
    __m256i lanes = _mm256_setzero_si256();
    for (size_t r = 0; r < rounds; ++r, i += 32) {
      const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
      lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(block, wanted));
    }
    const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
    // Folding two sums into one gives at most 4080, which still fits the 16-bit word extracted
    // below.
    const __m128i half =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    count += static_cast<size_t>(_mm_cvtsi128_si32(half)) +
             static_cast<size_t>(_mm_extract_epi16(half, 4));
  }
  // At most 31 bytes are left, so the narrower body takes one block at most before its own tail.
  return count + CountByte(Sse2{}, text + i, length - i, byte);
}

// Between the rows of a common word the ranges are short: the bytes after the
// last whole round are loaded under a mask, with no byte-by-byte loop.
KORVANE_AVX512 size_t CountByte(Avx512, const char* text, size_t length, char byte) {
  const __m512i wanted = _mm512_set1_epi8(byte);
  size_t count = 0;
  size_t i = 0;
  for (; length - i >= 64; i += 64) {
    count += static_cast<size_t>(
        __builtin_popcountll(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(text + i), wanted)));
  }
  if (i < length) {
    // Between 1 and 63 bytes are left, so the shift stays below 64, where it would be undefined.
    // With 5 left the mask is 31, the five lowest bits.
    const __mmask64 rest = (uint64_t{1} << (length - i)) - 1;
    const __m512i bytes = _mm512_maskz_loadu_epi8(rest, text + i);
    // The compare is masked too: lanes past the end were loaded as zero and would count as matches
    // when `byte` is NUL.
    count +=
        static_cast<size_t>(__builtin_popcountll(_mm512_mask_cmpeq_epi8_mask(rest, bytes, wanted)));
  }
  return count;
}
#endif

// ---------------------------------------------------------------------------
// FindLastByte

const char* FindLastByte(Portable, const char* text, size_t length, char byte) {
  // `i` stays one above the index looked at, so the unsigned count ends at 0 without wrapping, and
  // an empty range gives null.
  for (size_t i = length; i > 0; --i) {
    if (text[i - 1] == byte) return text + i - 1;
  }
  return nullptr;
}

#if defined(KORVANE_X86_SIMD)
const char* FindLastByte(Sse2, const char* text, size_t length, char byte) {
  const __m128i wanted = _mm_set1_epi8(byte);
  size_t end = length;
  for (; end >= 16; end -= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + end - 16));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
    // The highest set bit is the last match in the block. For a mask of 0x28, bits 3 and 5, there
    // are 26 leading zeros, and 31 - 26 = 5. The count of leading zeros is undefined for 0, hence
    // the test.
    if (mask != 0) return text + end - 16 + (31 - __builtin_clz(mask));
  }
  // What remains is the front of the range, fewer than 16 bytes, searched last because any match
  // there comes before the blocks already seen.
  return FindLastByte(Portable{}, text, end, byte);
}

const char* FindLastByte(Avx2, const char* text, size_t length, char byte) {
#if defined(__GLIBC__)
  // The C library picks its own best version.
  return static_cast<const char*>(memrchr(text, byte, length));
#else
  return FindLastByte(Sse2{}, text, length, byte);
#endif
}
#endif

}  // namespace

size_t CountByte(const char* text, size_t length, char byte) {
  return AtActiveSimdLevel([&](auto level) { return CountByte(level, text, length, byte); });
}

const char* FindLastByte(const char* text, size_t length, char byte) {
  return AtActiveSimdLevel([&](auto level) { return FindLastByte(level, text, length, byte); });
}

const char* CountLineFeedsOfChunks(const char* p, const char* end, int64_t& lineFeeds) {
  return AtActiveSimdLevel(
      [&](auto level) { return CountLineFeedsOfChunks(level, p, end, lineFeeds); });
}

}  // namespace korvane
