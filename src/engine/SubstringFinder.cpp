#include "SubstringFinder.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvane {
namespace {

// How often a byte turns up in ordinary text and source files: higher is more
// common. Only the order matters; it picks the needle's bytes to filter on.
int Commonness(unsigned char byte) {
  static const char kByFrequency[] =
      " etaoinsrhldcumfpgwybvkxjqz\nETAOINSRHLDCUMFPGWYBVKXJQZ_0123456789.,;:()=\"'-/*{}<>#\t[]+&!%";
  const char* at = std::strchr(kByFrequency, static_cast<char>(byte));
  const int length = static_cast<int>(sizeof(kByFrequency) - 1);
  if (byte != 0 && at != nullptr) return 1000 - static_cast<int>(at - kByFrequency);
  return byte >= 0x80 ? 1000 - length - 1 : 0;
}

bool IsLowerLetter(unsigned char byte) { return byte >= 'a' && byte <= 'z'; }

unsigned char AsciiLower(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + 32) : byte;
}

}  // namespace

SubstringFinder::SubstringFinder(std::string needle, bool asciiCaseless)
    : needle_(std::move(needle)), caseless_(asciiCaseless) {
  auto commonness = [&](size_t i) {
    const auto byte = static_cast<unsigned char>(needle_[i]);
    // Caseless, a letter stands for both its cases.
    return Commonness(byte) + ((caseless_ && IsLowerLetter(byte)) ? Commonness(byte - 32) : 0);
  };
  for (size_t i = 1; i < needle_.size(); ++i) {
    if (commonness(i) < commonness(firstOffset_)) firstOffset_ = i;
  }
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

bool SubstringFinder::MatchesAt(const char* candidate) const {
  if (!caseless_) return std::memcmp(candidate, needle_.data(), needle_.size()) == 0;
  for (size_t i = 0; i < needle_.size(); ++i) {
    if (AsciiLower(static_cast<unsigned char>(candidate[i])) !=
        static_cast<unsigned char>(needle_[i])) {
      return false;
    }
  }
  return true;
}

size_t SubstringFinder::Find(const char* haystack, size_t length, size_t from) const {
  const size_t size = needle_.size();
  if (size > length || from > length - size) return npos;
  const size_t lastCandidate = length - size;
  size_t position = from;

  if (size == 1 && !caseless_) {
    const void* at = std::memchr(haystack + from, firstByte_, length - from);
    return at ? static_cast<const char*>(at) - haystack : npos;
  }

#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(static_cast<char>(firstByte_));
  const __m128i second = _mm_set1_epi8(static_cast<char>(secondByte_));
  const __m128i firstCase = _mm_set1_epi8(static_cast<char>(firstCaseBit_));
  const __m128i secondCase = _mm_set1_epi8(static_cast<char>(secondCaseBit_));
  // Each round tests the 16 candidates position .. position + 15.
  while (position <= lastCandidate && lastCandidate - position >= 15) {
    const __m128i a = _mm_or_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(haystack + position + firstOffset_)),
        firstCase);
    const __m128i b = _mm_or_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(haystack + position + secondOffset_)),
        secondCase);
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
    while (mask != 0) {
      const size_t candidate = position + static_cast<size_t>(__builtin_ctz(mask));
      if (MatchesAt(haystack + candidate)) return candidate;
      mask &= mask - 1;
    }
    position += 16;
  }
#endif
  for (; position <= lastCandidate; ++position) {
    const auto a = static_cast<unsigned char>(haystack[position + firstOffset_] | firstCaseBit_);
    const auto b = static_cast<unsigned char>(haystack[position + secondOffset_] | secondCaseBit_);
    if (a == firstByte_ && b == secondByte_ && MatchesAt(haystack + position)) return position;
  }
  return npos;
}

}  // namespace korvane
