/*
 * Finds the places in unfolded text whose bytes, each taken by itself, could lower-case into an
 * already folded needle. The constructor picks up to two needle positions that are rare in
 * ordinary text, and Find tests these first, over 64, 16 or one candidate at a time, before it
 * checks the whole needle. Double-byte neighbours play no part in the test, so a result is a
 * candidate that the caller has to confirm by folding; after a refusal it can search on from the
 * next offset.
 */
#include "CandidateFinder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "SimdLevel.h"
#include "SubstringFinder.h"

namespace korvane {
namespace {

using FilterByte = CandidateFinder::FilterByte;

// A rough share of `byte` among the bytes of ordinary text: the ranks of
// ByteCommonness, taken as falling off geometrically (from about 15 % for the
// blank to well under 0.1 % for z), with a floor for the bytes of double-byte
// text. A filter position whose bytes share less lets fewer candidates through.
double ShareInText(unsigned char byte) {
  // A commonness of 1000 gives rank 0 and a share of 0.15, 990 gives rank 10 and about 0.02; from
  // rank 29 on the floor of 0.0005 holds.
  const int rank = 1000 - ByteCommonness(byte);
  return std::max(0.15 * std::pow(0.82, rank), 0.0005);
}

// Borrows the needle, the folding and both filter bytes for the length of one Find call.
struct Filter {
  const char* needle;
  size_t size;
  const CaseFolding& folding;
  const FilterByte& first;
  const FilterByte& second;
};

// Reads `size` bytes from `candidate`, so the candidate must not lie beyond the last place where
// the needle still fits.
bool MayFoldInto(const Filter& f, const char* candidate) {
  for (size_t i = 0; i < f.size; ++i) {
    if (!f.folding.CanBecome(static_cast<unsigned char>(candidate[i]),
                             static_cast<unsigned char>(f.needle[i]))) {
      return false;
    }
  }
  return true;
}

// Each loop tests the candidates from `position` to `lastCandidate`, returning
// the first that passes or npos.

size_t FindCandidate(Portable, const Filter& f, const char* haystack, size_t position,
                     size_t lastCandidate) {
  const auto firstByte = static_cast<unsigned char>(f.needle[f.first.offset]);
  for (; position <= lastCandidate; ++position) {
    const auto byte = static_cast<unsigned char>(haystack[position + f.first.offset]);
    if (f.folding.CanBecome(byte, firstByte) && MayFoldInto(f, haystack + position)) {
      return position;
    }
  }
  return CandidateFinder::npos;
}

#if defined(KORVANE_X86_SIMD)
inline __m128i InSet16(const char* at, const __m128i (&set)[CandidateFinder::kMaxSetSize]) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, set[0]), _mm_cmpeq_epi8(v, set[1])),
                      _mm_or_si128(_mm_cmpeq_epi8(v, set[2]), _mm_cmpeq_epi8(v, set[3])));
}

size_t FindCandidate(Sse2, const Filter& f, const char* haystack, size_t position,
                     size_t lastCandidate) {
  __m128i first[CandidateFinder::kMaxSetSize], second[CandidateFinder::kMaxSetSize];
  for (size_t i = 0; i < CandidateFinder::kMaxSetSize; ++i) {
    first[i] = _mm_set1_epi8(static_cast<char>(f.first.bytes[i]));
    second[i] = _mm_set1_epi8(static_cast<char>(f.second.bytes[i]));
  }
  const char* const firstBytes = haystack + f.first.offset;
  const char* const secondBytes = haystack + f.second.offset;
  // All 16 candidates must be valid, which also keeps both loads inside the haystack. The first
  // comparison stops the unsigned subtraction from wrapping. With lastCandidate 20, one round
  // covers 0 to 15 and the portable loop gets 16 to 20.
  while (position <= lastCandidate && lastCandidate - position >= 15) {
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        InSet16(firstBytes + position, first), InSet16(secondBytes + position, second))));
    while (mask != 0) {
      const size_t candidate = position + static_cast<size_t>(__builtin_ctz(mask));
      if (MayFoldInto(f, haystack + candidate)) return candidate;
      // Clears the lowest set bit, so candidates are checked from left to right and the first
      // match is returned.
      mask &= mask - 1;
    }
    position += 16;
  }
  return FindCandidate(Portable{}, f, haystack, position, lastCandidate);
}

KORVANE_AVX2 inline __m256i InSet32(const char* at,
                                    const __m256i (&set)[CandidateFinder::kMaxSetSize]) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(v, set[0]), _mm256_cmpeq_epi8(v, set[1])),
      _mm256_or_si256(_mm256_cmpeq_epi8(v, set[2]), _mm256_cmpeq_epi8(v, set[3])));
}

KORVANE_AVX2 size_t FindCandidate(Avx2, const Filter& f, const char* haystack, size_t position,
                                  size_t lastCandidate) {
  __m256i first[CandidateFinder::kMaxSetSize], second[CandidateFinder::kMaxSetSize];
  for (size_t i = 0; i < CandidateFinder::kMaxSetSize; ++i) {
    first[i] = _mm256_set1_epi8(static_cast<char>(f.first.bytes[i]));
    second[i] = _mm256_set1_epi8(static_cast<char>(f.second.bytes[i]));
  }
  const char* const firstBytes = haystack + f.first.offset;
  const char* const secondBytes = haystack + f.second.offset;
  // Each round tests the 64 candidates position .. position + 63.
  while (position <= lastCandidate && lastCandidate - position >= 63) {
    const __m256i low = _mm256_and_si256(InSet32(firstBytes + position, first),
                                         InSet32(secondBytes + position, second));
    const __m256i high = _mm256_and_si256(InSet32(firstBytes + position + 32, first),
                                          InSet32(secondBytes + position + 32, second));
    const __m256i either = _mm256_or_si256(low, high);
    // A block without candidates is passed over before the two masks are extracted and joined.
    if (!_mm256_testz_si256(either, either)) {
      // Bit n stands for candidate position + n: bit 8 of `high` becomes bit 40. The casts to
      // uint32_t matter because a set bit 31 would otherwise be sign-extended over the upper half.
      uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
                      static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high)))
                          << 32;
      while (mask != 0) {
        const size_t candidate = position + static_cast<size_t>(__builtin_ctzll(mask));
        if (MayFoldInto(f, haystack + candidate)) return candidate;
        mask &= mask - 1;
      }
    }
    position += 64;
  }
  // Fewer than 64 candidates are left; the 16-byte loop takes them and passes its own rest to the
  // portable one.
  return FindCandidate(Sse2{}, f, haystack, position, lastCandidate);
}
#endif

}  // namespace

CandidateFinder::CandidateFinder(std::string foldedNeedle, const CaseFolding& folding)
    : needle_(std::move(foldedNeedle)), folding_(folding) {
  // The two positions whose byte sets are the rarest in ordinary text, among
  // those small enough for the vector loops.
  std::vector<std::pair<double, size_t>> ranked;  // (share in text, offset)
  for (size_t i = 0; i < needle_.size(); ++i) {
    const std::vector<unsigned char> set =
        folding_.BytesBecoming(static_cast<unsigned char>(needle_[i]));
    // A byte that no lower-casing makes: the needle is never found.
    if (set.empty()) {
      impossible_ = true;
      return;
    }
    // Too many bytes for the compare slots: the position cannot serve as a filter, but MayFoldInto
    // still checks it.
    if (set.size() > kMaxSetSize) continue;
    double share = 0;
    for (unsigned char byte : set) share += ShareInText(byte);
    ranked.emplace_back(share, i);
  }
  if (ranked.empty()) return;
  // Rarest first; equal shares keep the order of their offsets.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  auto filterAt = [&](size_t offset) {
    FilterByte filter;
    filter.offset = offset;
    const std::vector<unsigned char> set =
        folding_.BytesBecoming(static_cast<unsigned char>(needle_[offset]));
    // Spare slots repeat the first byte, so they let nothing extra through: a set of A and a is
    // stored as A, a, A, A.
    for (size_t i = 0; i < kMaxSetSize; ++i) filter.bytes[i] = set[i < set.size() ? i : 0];
    return filter;
  };
  first_ = filterAt(ranked[0].second);
  // With a single usable position both filters are the same, and combining them changes nothing.
  second_ = filterAt(ranked.size() > 1 ? ranked[1].second : ranked[0].second);
  vectorFilter_ = true;
}

size_t CandidateFinder::Find(const char* haystack, size_t length, size_t from) const {
  const size_t size = needle_.size();
  // The size is compared before the subtraction, which would wrap for a needle longer than the
  // text. With length 10 and size 3 the last candidate is 7, so a search from 8 finds nothing.
  if (impossible_ || size > length || from > length - size) return npos;
  const size_t lastCandidate = length - size;
  const Filter filter{needle_.data(), size, folding_, first_, second_};
  if (!vectorFilter_) return FindCandidate(Portable{}, filter, haystack, from, lastCandidate);
  return AtActiveSimdLevel(
      [&](auto level) { return FindCandidate(level, filter, haystack, from, lastCandidate); });
}

}  // namespace korvane
