// The search loop of the finders: it tests two positions of the needle many
// haystack positions at a time and checks the whole needle only where both
// pass. The finders differ only in what a byte at a position must be, which a
// "test" object supplies:
//
//   test.first, test.second    the two positions (anything with an `offset`
//                              into the needle); they may be the same one
//   test.Accepts(position, byte)           the byte may stand there
//   test.Verify(candidate)                 the needle may stand at `candidate`
//   Test::Splat(Sse2{} / Avx2{} / Avx512{}, position)
//                                          the constants of a position's test,
//                                          made once per search
//   Test::Match(constants, bytes)          the test of 16 or 32 loaded bytes:
//                                          0xFF where a byte is accepted
//   Test::Match(constants, bytes, within)  the test of 64 loaded bytes: the
//                                          bits of mask `within` whose bytes
//                                          are accepted
//
// Verify must include the two positions' tests: the vector rounds only narrow
// the places down.
#pragma once

#include <cstddef>

#include "engine/simd/SimdLevel.h"
#include "engine/simd/SimdMasks.h"

namespace korvane {
namespace filter {

constexpr size_t kNone = static_cast<size_t>(-1);

// The first verified candidate from `position` to `lastCandidate`, or kNone;
// the candidate's whole needle lies in the haystack.
template <typename Test>
size_t FindVerified(Portable, const Test& test, const char* haystack, size_t position,
                    size_t lastCandidate) {
  for (; position <= lastCandidate; ++position) {
    const char* const candidate = haystack + position;
    if (test.Accepts(test.first, static_cast<unsigned char>(candidate[test.first.offset])) &&
        test.Accepts(test.second, static_cast<unsigned char>(candidate[test.second.offset])) &&
        test.Verify(candidate)) {
      return position;
    }
  }
  return kNone;
}

// The first verified candidate among those marked in `mask`, bit i standing
// for `position` + i, or kNone.
template <typename Test>
inline size_t FirstVerified(const Test& test, const char* haystack, size_t position,
                            uint64_t mask) {
  const size_t bit =
      FirstAcceptedBit(mask, [&](size_t i) { return test.Verify(haystack + position + i); });
  return bit == kNoSetBit ? kNone : position + bit;
}

#if defined(KORVANE_X86_SIMD)
template <typename Test>
size_t FindVerified(Sse2, const Test& test, const char* haystack, size_t position,
                    size_t lastCandidate) {
  const auto first = Test::Splat(Sse2{}, test.first);
  const auto second = Test::Splat(Sse2{}, test.second);
  const char* const firstBytes = haystack + test.first.offset;
  const char* const secondBytes = haystack + test.second.offset;
  // Each round tests the 16 candidates position .. position + 15.
  while (position <= lastCandidate && lastCandidate - position >= 15) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(firstBytes + position));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(secondBytes + position));
    const uint64_t mask = ByteMask(_mm_and_si128(Test::Match(first, a), Test::Match(second, b)));
    if (mask != 0) {
      const size_t found = FirstVerified(test, haystack, position, mask);
      if (found != kNone) return found;
    }
    position += 16;
  }
  return FindVerified(Portable{}, test, haystack, position, lastCandidate);
}

// 0xFF for each of the 32 candidates whose bytes at `firstBytes` and
// `secondBytes` on pass the two positions' tests.
template <typename Test, typename Constants>
KORVANE_AVX2 inline __m256i Candidates32(const char* firstBytes, const char* secondBytes,
                                         const Constants& first, const Constants& second) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(firstBytes));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(secondBytes));
  return _mm256_and_si256(Test::Match(first, a), Test::Match(second, b));
}

template <typename Test>
KORVANE_AVX2 size_t FindVerified(Avx2, const Test& test, const char* haystack, size_t position,
                                 size_t lastCandidate) {
  const auto first = Test::Splat(Avx2{}, test.first);
  const auto second = Test::Splat(Avx2{}, test.second);
  const char* const firstBytes = haystack + test.first.offset;
  const char* const secondBytes = haystack + test.second.offset;
  // Each round tests the 64 candidates position .. position + 63.
  while (position <= lastCandidate && lastCandidate - position >= 63) {
    const uint64_t mask = ByteMask(
        Candidates32<Test>(firstBytes + position, secondBytes + position, first, second),
        Candidates32<Test>(firstBytes + position + 32, secondBytes + position + 32, first, second));
    if (mask != 0) {
      const size_t found = FirstVerified(test, haystack, position, mask);
      if (found != kNone) return found;
    }
    position += 64;
  }
  return FindVerified(Sse2{}, test, haystack, position, lastCandidate);
}

// From `position` on, the first round of 64 candidates where some pass both
// positions' tests: moves `position` there and returns the round's mask, or
// returns 0 with `position` where less than a round is left. A loop of its
// own: the verification's calls would make the compiler keep the constants
// in memory rather than in registers.
template <typename Test, typename Constants>
KORVANE_AVX512 __attribute__((noinline)) uint64_t NextMarkedRound(
    const Constants& first, const Constants& second, const char* firstBytes,
    const char* secondBytes, size_t& position, size_t lastCandidate) {
  const Constants a = first, b = second;
  size_t at = position;
  uint64_t mask = 0;
  while (at <= lastCandidate && lastCandidate - at >= 63) {
    mask = Test::Match(b, _mm512_loadu_si512(secondBytes + at),
                       Test::Match(a, _mm512_loadu_si512(firstBytes + at), ~__mmask64{0}));
    if (mask != 0) break;
    at += 64;
  }
  position = at;
  return mask;
}

template <typename Test>
KORVANE_AVX512 size_t FindVerified(Avx512, const Test& test, const char* haystack, size_t position,
                                   size_t lastCandidate) {
  const auto first = Test::Splat(Avx512{}, test.first);
  const auto second = Test::Splat(Avx512{}, test.second);
  const char* const firstBytes = haystack + test.first.offset;
  const char* const secondBytes = haystack + test.second.offset;
  for (;;) {
    const uint64_t mask =
        NextMarkedRound<Test>(first, second, firstBytes, secondBytes, position, lastCandidate);
    if (mask == 0) break;
    const size_t found = FirstVerified(test, haystack, position, mask);
    if (found != kNone) return found;
    position += 64;
  }
  return FindVerified(Avx2{}, test, haystack, position, lastCandidate);
}
#endif

// The first verified candidate from `from` to `lastCandidate`, or kNone, with
// the loop of the active level.
template <typename Test>
size_t FindVerified(const Test& test, const char* haystack, size_t from, size_t lastCandidate) {
  return AtActiveSimdLevel(
      [&](auto level) { return FindVerified(level, test, haystack, from, lastCandidate); });
}

}  // namespace filter
}  // namespace korvane
