// Finds, in text that is not lower-cased, the places where a lower-cased
// search text may stand once the text is lower-cased: a byte of the text is
// accepted at an offset of the search text when some character holding it
// may lower-case to the search text's bytes there (see FoldSources.h). A place
// found is a candidate;
// whether the piece around it holds the search text is decided by folding the
// piece. Two of the search text's byte sets are tested many positions at a
// time, the rest only there: by default two that are rare in ordinary text, or
// those of a plan that fits the text being searched (see FilterPlan.h).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/codepage/CaseFolding.h"
#include "engine/find/FilterPlan.h"
#include "engine/find/FoldSources.h"

namespace korvane {

class CandidateFinder : public PlannedFinder<CandidateFinder> {
 public:
  // Up to this many bytes per filter position are compared in the vector loops.
  static constexpr size_t kMaxSetSize = 4;

  // `foldedNeedle` is not empty and lower-cased by `folding`.
  CandidateFinder(std::string foldedNeedle, const CaseFolding& folding);

  // Find(haystack, length, from): the first candidate at or after `from`, with
  // the default plan.
  using PlannedFinder::Find;
  // The same with the filter positions of `plan`; adds the candidates that
  // the filter let through and that the bytes ruled out to `tally`.
  size_t Find(const FilterPlan& plan, const char* haystack, size_t length, size_t from,
              FilterTally& tally) const;

  static constexpr size_t npos = static_cast<size_t>(-1);

  struct FilterByte {
    size_t offset = 0;
    std::array<unsigned char, kMaxSetSize> bytes{};  // unused places repeat the first
    // The set is {byte} or {byte, byte ^ caseBit}, caseBit being 0x20: then
    // one compare of the byte with that bit set tests it.
    bool oneByteOrCase = false;
    unsigned char byte = 0;
    unsigned char caseBit = 0;
  };

  // The bytes that may stand at each offset of the needle.
  const std::vector<ByteSet>& Sources() const { return sources_; }

 private:
  std::string needle_;
  std::vector<ByteSet> sources_;
  bool impossible_ = false;          // no text lower-cases to the needle
  bool vectorFilter_ = false;        // false when no position has a small enough set
  std::vector<FilterByte> filters_;  // for each offset of the needle
};

}  // namespace korvane
