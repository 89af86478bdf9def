#include "engine/find/SubstringFinder.h"

#include <cstring>

#include "engine/find/TwoPositionFilter.h"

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
  if (byte != 0 && at != nullptr) return 1000 - static_cast<int>(at - kByFrequency);
  return byte >= 0x80 ? 1000 - length - 1 : 0;
}

namespace {

bool IsLowerLetter(unsigned char byte) {
  return byte >= 'a' && byte <= 'z';
}

unsigned char AsciiLower(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + 32) : byte;
}

using FilterByte = SubstringFinder::FilterByte;

// A byte passes at a filter position when it is the needle's byte there, in
// either case for a letter when caseless.
struct ByteTest {
  const std::string& needle;
  bool caseless;
  const FilterByte& first;
  const FilterByte& second;
  mutable size_t verified = 0;  // candidates checked

  static bool Accepts(const FilterByte& position, unsigned char byte) {
    return (byte | position.caseBit) == position.byte;
  }

  bool Verify(const char* candidate) const {
    ++verified;
    if (!caseless) return std::memcmp(candidate, needle.data(), needle.size()) == 0;
    for (size_t i = 0; i < needle.size(); ++i) {
      if (AsciiLower(static_cast<unsigned char>(candidate[i])) !=
          static_cast<unsigned char>(needle[i])) {
        return false;
      }
    }
    return true;
  }

#if defined(KORVANE_X86_SIMD)
  // A position's byte and case bit, each in every lane.
  struct Splatted16 {
    __m128i byte, caseBit;
  };
  struct Splatted32 {
    __m256i byte, caseBit;
  };

  static Splatted16 Splat(Sse2, const FilterByte& position) {
    return {_mm_set1_epi8(static_cast<char>(position.byte)),
            _mm_set1_epi8(static_cast<char>(position.caseBit))};
  }

  static __m128i Match(const Splatted16& position, __m128i v) {
    return _mm_cmpeq_epi8(_mm_or_si128(v, position.caseBit), position.byte);
  }

  KORVANE_AVX2 static Splatted32 Splat(Avx2, const FilterByte& position) {
    return {_mm256_set1_epi8(static_cast<char>(position.byte)),
            _mm256_set1_epi8(static_cast<char>(position.caseBit))};
  }

  KORVANE_AVX2 static __m256i Match(const Splatted32& position, __m256i v) {
    return _mm256_cmpeq_epi8(_mm256_or_si256(v, position.caseBit), position.byte);
  }

  struct Splatted64 {
    __m512i byte, caseBit;
  };

  KORVANE_AVX512 static Splatted64 Splat(Avx512, const FilterByte& position) {
    return {_mm512_set1_epi8(static_cast<char>(position.byte)),
            _mm512_set1_epi8(static_cast<char>(position.caseBit))};
  }

  KORVANE_AVX512 static __mmask64 Match(const Splatted64& position, __m512i v, __mmask64 within) {
    return _mm512_mask_cmpeq_epi8_mask(within, _mm512_or_si512(v, position.caseBit), position.byte);
  }
#endif
};

}  // namespace

SubstringFinder::SubstringFinder(std::string needle, bool asciiCaseless)
    : needle_(std::move(needle)), caseless_(asciiCaseless) {
  auto commonness = [&](size_t i) {
    const auto byte = static_cast<unsigned char>(needle_[i]);
    // Caseless, a letter stands for both its cases.
    return ByteCommonness(byte) +
           ((caseless_ && IsLowerLetter(byte)) ? ByteCommonness(byte - 32) : 0);
  };
  size_t firstOffset = 0;
  for (size_t i = 1; i < needle_.size(); ++i) {
    if (commonness(i) < commonness(firstOffset)) firstOffset = i;
  }
  size_t secondOffset = firstOffset;
  for (size_t i = 0; i < needle_.size(); ++i) {
    if (i == firstOffset) continue;
    if (secondOffset == firstOffset || commonness(i) < commonness(secondOffset)) {
      secondOffset = i;
    }
  }
  defaultPlan_ = {firstOffset, secondOffset};
  for (size_t i = 0; i < needle_.size(); ++i) filters_.push_back(FilterAt(i));
  for (unsigned char byte : needle_) {
    if (caseless_ && IsLowerLetter(byte)) {
      positions_.push_back({static_cast<unsigned char>(byte - 32), byte});
    } else {
      positions_.push_back({byte});
    }
  }
}

FilterByte SubstringFinder::FilterAt(size_t offset) const {
  const auto byte = static_cast<unsigned char>(needle_[offset]);
  return FilterByte{offset, byte,
                    static_cast<unsigned char>((caseless_ && IsLowerLetter(byte)) ? 0x20 : 0)};
}

size_t SubstringFinder::Find(const FilterPlan& plan, const char* haystack, size_t length,
                             size_t from, FilterTally& tally) const {
  const size_t size = needle_.size();
  if (size > length || from > length - size) return npos;
  const size_t lastCandidate = length - size;

  if (size == 1 && !caseless_) {
    const void* at = std::memchr(haystack + from, needle_[0], length - from);
    return at ? static_cast<const char*>(at) - haystack : npos;
  }

  static_assert(npos == filter::kNone);
  const ByteTest test{needle_, caseless_, filters_[plan.first], filters_[plan.second]};
  const size_t found = filter::FindVerified(test, haystack, from, lastCandidate);
  tally.candidates += test.verified - (found != npos ? 1 : 0);
  return found;
}

}  // namespace korvane
