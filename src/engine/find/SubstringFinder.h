// Finds a byte string in a buffer. It filters candidate positions on two of
// the needle's bytes, many positions at a time, and compares only there: by
// default two that are rare in ordinary text, or those of a plan that fits the
// text being searched (see FilterPlan.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/find/FilterPlan.h"

namespace korvane {

// How often a byte turns up in ordinary text and source files: higher is more
// common. Only the order matters; it picks the bytes to filter on.
int ByteCommonness(unsigned char byte);

class SubstringFinder : public PlannedFinder<SubstringFinder> {
 public:
  // With `asciiCaseless`, the needle must be lower-case already, and A-Z in the
  // buffer match a-z in the needle.
  SubstringFinder(std::string needle, bool asciiCaseless);

  // The first position at or after `from` where the whole needle occurs in
  // [haystack, haystack + length), or npos. The needle must not be empty.
  using PlannedFinder::Find;
  // The same with the filter positions of `plan`; adds the candidates that
  // the filter let through and that did not hold the needle to `tally`.
  size_t Find(const FilterPlan& plan, const char* haystack, size_t length, size_t from,
              FilterTally& tally) const;

  static constexpr size_t npos = static_cast<size_t>(-1);

  // A byte that the search loops test many positions at a time.
  struct FilterByte {
    size_t offset = 0;          // in the needle
    unsigned char byte = 0;     // the needle's byte there
    unsigned char caseBit = 0;  // 0x20 for a letter when caseless: OR-ed into the haystack's byte
  };

 private:
  std::string needle_;
  bool caseless_;
  FilterByte FilterAt(size_t offset) const;
  std::vector<FilterByte> filters_;  // for each offset of the needle
};

}  // namespace korvane
