/*
 * Finds a byte string in a block of text by testing two of its bytes first and comparing the whole
 * only where both fit. The constructor picks the offsets whose bytes rank as least common, so that
 * few places should reach the full comparison. Find packs these choices into a Filter and runs the
 * loop for the active SIMD level. A wide loop leaves the candidates that do not fill a round to
 * the next narrower one, down to the byte loop.
 */
#include "SubstringFinder.h"

#include <cstring>

#include "SimdLevel.h"

namespace korvane {

// The underscore ranks with the common letters: it is rare in prose, but the
// names it joins are looked for in source files, where it is among the most
// frequent bytes.
int ByteCommonness(unsigned char byte) {
  static const char kByFrequency[] =
      " etaoinsr_hldcumfpgwybvkxjqz\nETAOINSRHLDCUMFPGWYBVKXJQZ0123456789.,;:()=\"'-/"
      "*{}<>#\t[]+&!%";
  const char* at = std::strchr(kByFrequency, static_cast<char>(byte));
  const int length = static_cast<int>(sizeof(kByFrequency) - 1);
  // The earlier in the table, the higher the rank: a space gives 1000, 'e' 999, 'z' 973. Byte 0 is
  // ruled out first because strchr would find the terminating NUL.
  if (byte != 0 && at != nullptr) return 1000 - static_cast<int>(at - kByFrequency);
  // Bytes from 0x80 up rank just below the table; ASCII bytes missing from it get 0 and so are
  // preferred as filter bytes.
  return byte >= 0x80 ? 1000 - length - 1 : 0;
}

namespace {

bool IsLowerLetter(unsigned char byte) {
  return byte >= 'a' && byte <= 'z';
}

unsigned char AsciiLower(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + 32) : byte;
}

// What the search loops need of a finder.
struct Filter {
  const char* needle;
  size_t size;
  bool caseless;
  // Offsets into the needle. In a one-byte needle they are equal, and the same byte is tested
  // twice.
  size_t firstOffset, secondOffset;
  unsigned char firstByte, secondByte;
  // 0x20 for a letter of a caseless needle, else 0. ORed into the text it turns 'Z' (0x5A) into
  // 'z' (0x7A). Other bytes need the 0: a '[' (0x5B) would become 0x7B and never equal itself.
  unsigned char firstCaseBit, secondCaseBit;
};

// Only the text is lowered here, so a caseless needle must already have its A-Z in lower case: a
// capital in it would never match.
bool MatchesAt(const Filter& f, const char* candidate) {
  if (!f.caseless) return std::memcmp(candidate, f.needle, f.size) == 0;
  for (size_t i = 0; i < f.size; ++i) {
    if (AsciiLower(static_cast<unsigned char>(candidate[i])) !=
        static_cast<unsigned char>(f.needle[i])) {
      return false;
    }
  }
  return true;
}

// Each loop tests the candidates from `position` to `lastCandidate`, returning
// the first match or npos.

size_t FindNeedle(Portable, const Filter& f, const char* haystack, size_t position,
                  size_t lastCandidate) {
  // A wide loop may hand over with `position` already past `lastCandidate`; the result is then
  // npos.
  for (; position <= lastCandidate; ++position) {
    const auto a = static_cast<unsigned char>(haystack[position + f.firstOffset] | f.firstCaseBit);
    const auto b =
        static_cast<unsigned char>(haystack[position + f.secondOffset] | f.secondCaseBit);
    if (a == f.firstByte && b == f.secondByte && MatchesAt(f, haystack + position)) {
      return position;
    }
  }
  return SubstringFinder::npos;
}

#if defined(KORVANE_X86_SIMD)
size_t FindNeedle(Sse2, const Filter& f, const char* haystack, size_t position,
                  size_t lastCandidate) {
  const __m128i first = _mm_set1_epi8(static_cast<char>(f.firstByte));
  const __m128i second = _mm_set1_epi8(static_cast<char>(f.secondByte));
  const __m128i firstCase = _mm_set1_epi8(static_cast<char>(f.firstCaseBit));
  const __m128i secondCase = _mm_set1_epi8(static_cast<char>(f.secondCaseBit));
  const char* const firstBytes = haystack + f.firstOffset;
  const char* const secondBytes = haystack + f.secondOffset;
  // Each round tests the 16 candidates position .. position + 15.
  while (position <= lastCandidate && lastCandidate - position >= 15) {
    // The round's last candidate is no later than `lastCandidate` and the filter offsets lie
    // within the needle, so both loads end inside the haystack.
    const __m128i a = _mm_or_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(firstBytes + position)), firstCase);
    const __m128i b = _mm_or_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(secondBytes + position)), secondCase);
    // Bit k stands for candidate position + k. Taking the lowest bit first keeps the result the
    // earliest match: bits 3 and 5 set means position + 3 is compared before position + 5.
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
    while (mask != 0) {
      const size_t candidate = position + static_cast<size_t>(__builtin_ctz(mask));
      if (MatchesAt(f, haystack + candidate)) return candidate;
      mask &= mask - 1;
    }
    position += 16;
  }
  return FindNeedle(Portable{}, f, haystack, position, lastCandidate);
}

// Marks with 0xFF each of 32 candidates whose two filter bytes, at
// `firstBytes` and `secondBytes` on, are the needle's.
KORVANE_AVX2 inline __m256i Candidates32(const char* firstBytes, const char* secondBytes,
                                         __m256i first, __m256i second, __m256i firstCase,
                                         __m256i secondCase) {
  const __m256i a =
      _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(firstBytes)), firstCase);
  const __m256i b = _mm256_or_si256(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(secondBytes)), secondCase);
  return _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, second));
}

KORVANE_AVX2 size_t FindNeedle(Avx2, const Filter& f, const char* haystack, size_t position,
                               size_t lastCandidate) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(f.firstByte));
  const __m256i second = _mm256_set1_epi8(static_cast<char>(f.secondByte));
  const __m256i firstCase = _mm256_set1_epi8(static_cast<char>(f.firstCaseBit));
  const __m256i secondCase = _mm256_set1_epi8(static_cast<char>(f.secondCaseBit));
  const char* const firstBytes = haystack + f.firstOffset;
  const char* const secondBytes = haystack + f.secondOffset;
  // Each round tests the 64 candidates position .. position + 63.
  while (position <= lastCandidate && lastCandidate - position >= 63) {
    const __m256i low = Candidates32(firstBytes + position, secondBytes + position, first, second,
                                     firstCase, secondCase);
    const __m256i high = Candidates32(firstBytes + position + 32, secondBytes + position + 32,
                                      first, second, firstCase, secondCase);
    // One test of both halves spares building the mask when neither has a candidate.
    const __m256i either = _mm256_or_si256(low, high);
    if (!_mm256_testz_si256(either, either)) {
      // The low half goes through uint32_t because movemask returns an int: with bit 31 set, sign
      // extension would fill the high half with false candidates.
      uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
                      static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high)))
                          << 32;
      while (mask != 0) {
        const size_t candidate = position + static_cast<size_t>(__builtin_ctzll(mask));
        if (MatchesAt(f, haystack + candidate)) return candidate;
        mask &= mask - 1;
      }
    }
    position += 64;
  }
  // At most 63 candidates are left. Of 100, this loop tests 64, the SSE2 loop 32 and the byte loop
  // 4.
  return FindNeedle(Sse2{}, f, haystack, position, lastCandidate);
}
#endif

}  // namespace

SubstringFinder::SubstringFinder(std::string needle, bool asciiCaseless)
    : needle_(std::move(needle)), caseless_(asciiCaseless) {
  // Caseless, a letter scores at least 1919 ('z' 973 plus 'Z' 946) and any other byte at most
  // 1000, so non-letters are chosen before letters.
  auto commonness = [&](size_t i) {
    const auto byte = static_cast<unsigned char>(needle_[i]);
    // Caseless, a letter stands for both its cases.
    return ByteCommonness(byte) +
           ((caseless_ && IsLowerLetter(byte)) ? ByteCommonness(byte - 32) : 0);
  };
  for (size_t i = 1; i < needle_.size(); ++i) {
    if (commonness(i) < commonness(firstOffset_)) firstOffset_ = i;
  }
  // Equal offsets mean that no second byte is chosen yet, so the loop takes the first other offset
  // whatever its rank. Case-sensitive "size" gets 'z' (973) as its first byte and 's' (993) as its
  // second.
  secondOffset_ = firstOffset_;
  for (size_t i = 0; i < needle_.size(); ++i) {
    if (i == firstOffset_) continue;
    if (secondOffset_ == firstOffset_ || commonness(i) < commonness(secondOffset_)) {
      secondOffset_ = i;
    }
  }
  firstByte_ = static_cast<unsigned char>(needle_[firstOffset_]);
  secondByte_ = static_cast<unsigned char>(needle_[secondOffset_]);
  firstCaseBit_ = (caseless_ && IsLowerLetter(firstByte_)) ? 0x20 : 0;
  secondCaseBit_ = (caseless_ && IsLowerLetter(secondByte_)) ? 0x20 : 0;
}

size_t SubstringFinder::Find(const char* haystack, size_t length, size_t from) const {
  const size_t size = needle_.size();
  // The size is compared first because length - size would wrap around for a needle longer than
  // the text. With length 10 and size 4 the last candidate is 6, so a `from` of 7 gives npos.
  if (size > length || from > length - size) return npos;
  const size_t lastCandidate = length - size;

  if (size == 1 && !caseless_) {
    // The result counts from the start of the haystack, not from `from`.
    const void* at = std::memchr(haystack + from, firstByte_, length - from);
    return at ? static_cast<const char*>(at) - haystack : npos;
  }

  // Points into needle_ and is used only during this call.
  const Filter filter{needle_.data(), size,        caseless_,     firstOffset_,  secondOffset_,
                      firstByte_,     secondByte_, firstCaseBit_, secondCaseBit_};
  // The type of `level` selects the FindNeedle overload.
  return AtActiveSimdLevel(
      [&](auto level) { return FindNeedle(level, filter, haystack, from, lastCandidate); });
}

}  // namespace korvane
