#include "engine/find/CandidateFinder.h"

#include <algorithm>
#include <vector>

#include "engine/find/ByteOrCaseLanes.h"
#include "engine/find/TwoPositionFilter.h"

namespace korvane {
namespace {

using FilterByte = CandidateFinder::FilterByte;

// A position whose set is one byte, or a letter in either case.
using OneByteOrCase = ByteOrCaseLanes<FilterByte>;

// The vector test of a position with up to kMaxSetSize bytes, each compared.
struct UpToFourBytes {
#if defined(KORVANE_X86_SIMD)
  // A position's byte set, each byte in every lane.
  struct Set16 {
    __m128i bytes[CandidateFinder::kMaxSetSize];
  };
  struct Set32 {
    __m256i bytes[CandidateFinder::kMaxSetSize];
  };
  struct Set64 {
    __m512i bytes[CandidateFinder::kMaxSetSize];
  };

  static Set16 Splat(Sse2, const FilterByte& position) {
    Set16 set;
    for (size_t i = 0; i < CandidateFinder::kMaxSetSize; ++i) {
      set.bytes[i] = _mm_set1_epi8(static_cast<char>(position.bytes[i]));
    }
    return set;
  }

  static __m128i Match(const Set16& set, __m128i v) {
    return _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, set.bytes[0]), _mm_cmpeq_epi8(v, set.bytes[1])),
        _mm_or_si128(_mm_cmpeq_epi8(v, set.bytes[2]), _mm_cmpeq_epi8(v, set.bytes[3])));
  }

  KORVANE_AVX2 static Set32 Splat(Avx2, const FilterByte& position) {
    Set32 set;
    for (size_t i = 0; i < CandidateFinder::kMaxSetSize; ++i) {
      set.bytes[i] = _mm256_set1_epi8(static_cast<char>(position.bytes[i]));
    }
    return set;
  }

  KORVANE_AVX2 static __m256i Match(const Set32& set, __m256i v) {
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(v, set.bytes[0]), _mm256_cmpeq_epi8(v, set.bytes[1])),
        _mm256_or_si256(_mm256_cmpeq_epi8(v, set.bytes[2]), _mm256_cmpeq_epi8(v, set.bytes[3])));
  }

  KORVANE_AVX512 static Set64 Splat(Avx512, const FilterByte& position) {
    Set64 set;
    for (size_t i = 0; i < CandidateFinder::kMaxSetSize; ++i) {
      set.bytes[i] = _mm512_set1_epi8(static_cast<char>(position.bytes[i]));
    }
    return set;
  }

  // The four compares do not wait on each other.
  KORVANE_AVX512 static __mmask64 Match(const Set64& set, __m512i v, __mmask64 within) {
    const __mmask64 in =
        (_mm512_cmpeq_epi8_mask(v, set.bytes[0]) | _mm512_cmpeq_epi8_mask(v, set.bytes[1])) |
        (_mm512_cmpeq_epi8_mask(v, set.bytes[2]) | _mm512_cmpeq_epi8_mask(v, set.bytes[3]));
    return within & in;
  }
#endif
};

// A byte passes at an offset of the folded needle when it is in the offset's
// set (see FoldSources.h); `Sets` gives the vector loops' test of the two
// filter positions.
template <typename Sets>
struct FoldTest : Sets {
  const std::vector<ByteSet>& sources;
  const FilterByte& first;
  const FilterByte& second;
  mutable size_t verified = 0;  // candidates checked

  FoldTest(const std::vector<ByteSet>& sources, const FilterByte& first, const FilterByte& second)
      : sources(sources), first(first), second(second) {}

  bool Accepts(const FilterByte& position, unsigned char byte) const {
    return sources[position.offset][byte];
  }

  bool Verify(const char* candidate) const {
    ++verified;
    for (size_t i = 0; i < sources.size(); ++i) {
      if (!sources[i][static_cast<unsigned char>(candidate[i])]) return false;
    }
    return true;
  }
};

template <typename Sets>
size_t FindFolded(bool vectorFilter, const std::vector<ByteSet>& sources, const FilterByte& first,
                  const FilterByte& second, const char* haystack, size_t from, size_t lastCandidate,
                  FilterTally& tally) {
  const FoldTest<Sets> test(sources, first, second);
  static_assert(CandidateFinder::npos == filter::kNone);
  // A plan may name a position that the vector loops cannot test only when
  // none can be tested.
  const size_t found = vectorFilter
                           ? filter::FindVerified(test, haystack, from, lastCandidate)
                           : filter::FindVerified(Portable{}, test, haystack, from, lastCandidate);
  tally.candidates += test.verified - (found != CandidateFinder::npos ? 1 : 0);
  return found;
}

}  // namespace

CandidateFinder::CandidateFinder(std::string foldedNeedle, const CaseFolding& folding)
    : needle_(std::move(foldedNeedle)), sources_(FoldSources(needle_, folding)) {
  // The two positions whose byte sets are the rarest in ordinary text, among
  // those small enough for the vector loops.
  std::vector<std::pair<double, size_t>> ranked;  // (share in text, offset)
  for (size_t i = 0; i < needle_.size(); ++i) {
    std::vector<unsigned char> set;
    for (int b = 0; b < 256; ++b) {
      if (sources_[i][b]) set.push_back(static_cast<unsigned char>(b));
    }
    // No text lower-cases to the needle's byte here: the needle is never found.
    if (set.empty()) {
      impossible_ = true;
      positions_.clear();
      filters_.clear();
      return;
    }
    FilterByte filter;
    filter.offset = i;
    for (size_t k = 0; k < kMaxSetSize; ++k) filter.bytes[k] = set[k < set.size() ? k : 0];
    filter.byte = set.back();
    filter.caseBit = static_cast<unsigned char>(set.size() == 2 ? set[0] ^ set[1] : 0);
    filter.oneByteOrCase =
        set.size() == 1 || (set.size() == 2 && filter.caseBit == 0x20 && (set[1] & 0x20) != 0);
    filters_.push_back(filter);
    if (set.size() > kMaxSetSize) set.clear();
    if (!set.empty()) {
      double share = 0;
      for (unsigned char byte : set) share += GuessedShare(byte);
      ranked.emplace_back(share, i);
    }
    positions_.push_back(std::move(set));
  }
  if (ranked.empty()) return;
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  defaultPlan_ = {ranked[0].second, ranked.size() > 1 ? ranked[1].second : ranked[0].second};
  vectorFilter_ = true;
}

size_t CandidateFinder::Find(const FilterPlan& plan, const char* haystack, size_t length,
                             size_t from, FilterTally& tally) const {
  const size_t size = needle_.size();
  if (impossible_ || size > length || from > length - size) return npos;
  const size_t lastCandidate = length - size;
  const FilterByte& first = filters_[plan.first];
  const FilterByte& second = filters_[plan.second];
  // In Japanese text the two positions are nearly always single bytes.
  return first.oneByteOrCase && second.oneByteOrCase
             ? FindFolded<OneByteOrCase>(vectorFilter_, sources_, first, second, haystack, from,
                                         lastCandidate, tally)
             : FindFolded<UpToFourBytes>(vectorFilter_, sources_, first, second, haystack, from,
                                         lastCandidate, tally);
}

}  // namespace korvane
