#include "engine/find/CandidateFinder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/find/SubstringFinder.h"
#include "engine/find/TwoPositionFilter.h"

namespace korvane {
namespace {

using FilterByte = CandidateFinder::FilterByte;

// A rough share of `byte` among the bytes of ordinary text: the ranks of
// ByteCommonness, taken as falling off geometrically (from about 15 % for the
// blank to well under 0.1 % for z), with a floor for the bytes of double-byte
// text. A filter position whose bytes share less lets fewer candidates through.
double ShareInText(unsigned char byte) {
  const int rank = 1000 - ByteCommonness(byte);
  return std::max(0.15 * std::pow(0.82, rank), 0.0005);
}

// A byte passes at an offset of the folded needle when it may lower-case into
// the needle's byte there.
struct FoldTest {
  const std::string& needle;
  const CaseFolding& folding;
  const FilterByte& first;
  const FilterByte& second;

  bool Accepts(const FilterByte& position, unsigned char byte) const {
    return folding.CanBecome(byte, static_cast<unsigned char>(needle[position.offset]));
  }

  bool Verify(const char* candidate) const {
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
    const std::vector<unsigned char> set =
        folding_.BytesBecoming(static_cast<unsigned char>(needle_[i]));
    // A byte that no lower-casing makes: the needle is never found.
    if (set.empty()) {
      impossible_ = true;
      return;
    }
    if (set.size() > kMaxSetSize) continue;
    double share = 0;
    for (unsigned char byte : set) share += ShareInText(byte);
    ranked.emplace_back(share, i);
  }
  if (ranked.empty()) return;
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  auto filterAt = [&](size_t offset) {
    FilterByte filter;
    filter.offset = offset;
    const std::vector<unsigned char> set =
        folding_.BytesBecoming(static_cast<unsigned char>(needle_[offset]));
    for (size_t i = 0; i < kMaxSetSize; ++i) filter.bytes[i] = set[i < set.size() ? i : 0];
    return filter;
  };
  first_ = filterAt(ranked[0].second);
  second_ = filterAt(ranked.size() > 1 ? ranked[1].second : ranked[0].second);
  vectorFilter_ = true;
}

size_t CandidateFinder::Find(const char* haystack, size_t length, size_t from) const {
  const size_t size = needle_.size();
  if (impossible_ || size > length || from > length - size) return npos;
  const size_t lastCandidate = length - size;
  const FoldTest test{needle_, folding_, first_, second_};
  static_assert(npos == filter::kNone);
  if (!vectorFilter_) return filter::FindVerified(Portable{}, test, haystack, from, lastCandidate);
  return filter::FindVerified(test, haystack, from, lastCandidate);
}

}  // namespace korvane
