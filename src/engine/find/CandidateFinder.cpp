#include "engine/find/CandidateFinder.h"

#include <algorithm>
#include <vector>

#include "engine/find/TwoPositionFilter.h"

namespace korvane {
namespace {

using FilterByte = CandidateFinder::FilterByte;

// A byte passes at an offset of the folded needle when it may lower-case into
// the needle's byte there.
struct FoldTest {
  const std::string& needle;
  const CaseFolding& folding;
  const FilterByte& first;
  const FilterByte& second;
  mutable size_t verified = 0;  // candidates checked

  bool Accepts(const FilterByte& position, unsigned char byte) const {
    return folding.CanBecome(byte, static_cast<unsigned char>(needle[position.offset]));
  }

  bool Verify(const char* candidate) const {
    ++verified;
    for (size_t i = 0; i < needle.size(); ++i) {
      if (!folding.CanBecome(static_cast<unsigned char>(candidate[i]),
                             static_cast<unsigned char>(needle[i]))) {
        return false;
      }
    }
    return true;
  }

#if defined(KORVANE_X86_SIMD)
  // A position's byte set, each byte in every lane.
  struct Set16 {
    __m128i bytes[CandidateFinder::kMaxSetSize];
  };
  struct Set32 {
    __m256i bytes[CandidateFinder::kMaxSetSize];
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
#endif
};

}  // namespace

CandidateFinder::CandidateFinder(std::string foldedNeedle, const CaseFolding& folding)
    : needle_(std::move(foldedNeedle)), folding_(folding) {
  // The two positions whose byte sets are the rarest in ordinary text, among
  // those small enough for the vector loops.
  std::vector<std::pair<double, size_t>> ranked;  // (share in text, offset)
  for (size_t i = 0; i < needle_.size(); ++i) {
    std::vector<unsigned char> set = folding_.BytesBecoming(static_cast<unsigned char>(needle_[i]));
    // A byte that no lower-casing makes: the needle is never found.
    if (set.empty()) {
      impossible_ = true;
      positions_.clear();
      filters_.clear();
      return;
    }
    FilterByte filter;
    filter.offset = i;
    for (size_t k = 0; k < kMaxSetSize; ++k) filter.bytes[k] = set[k < set.size() ? k : 0];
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
  const FoldTest test{needle_, folding_, filters_[plan.first], filters_[plan.second]};
  static_assert(npos == filter::kNone);
  // A plan may name a position that the vector loops cannot test only when
  // none can be tested.
  const size_t found = vectorFilter_
                           ? filter::FindVerified(test, haystack, from, lastCandidate)
                           : filter::FindVerified(Portable{}, test, haystack, from, lastCandidate);
  tally.candidates += test.verified - (found != npos ? 1 : 0);
  return found;
}

}  // namespace korvane
