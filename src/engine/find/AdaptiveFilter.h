// The filter plan of one scanner, fitted to the text it reads. It starts from
// a count of the first text it is shown; after each stretch of text searched,
// when the filter let through in vain many more places than its plan
// expected, part of that text is counted and the plan is chosen afresh; when
// the same plan comes out (the bytes of its two positions come together more
// often than their shares say), what was seen becomes what it expects.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/find/FilterPlan.h"
#include "engine/find/Matcher.h"

namespace korvane {

class AdaptiveFilter {
 public:
  struct Rule {
    // Places let through in vain before the plan is judged, and how many
    // times more than expected make it wrong.
    uint64_t minWasted = 64;
    double overExpected = 4;
    // Bytes counted when a plan is chosen.
    size_t sampleBytes = 16 * 1024;
    // Bytes after which what was tallied is forgotten.
    uint64_t windowBytes = 4 * 1024 * 1024;
  };

  // `matcher` must outlive the filter.
  explicit AdaptiveFilter(const Matcher& matcher) : AdaptiveFilter(matcher, Rule{}) {}
  AdaptiveFilter(const Matcher& matcher, const Rule& rule);

  const FilterPlan& Plan() const { return plan_; }
  // Where Matcher::Find adds what its filter let through in vain.
  FilterTally& Tally() { return tally_; }

  // Before [text, text + length) is searched: the first text gives the first
  // plan.
  void BeforeText(const char* text, size_t length);
  // After [text, text + length) was searched with Plan() and Tally().
  void AfterText(const char* text, size_t length);

  // How many times the plan was chosen, the first time included.
  int Plans() const { return plans_; }

 private:
  void Choose(const char* text, size_t length);

  const PositionBytes* const positions_;  // null: nothing to plan
  const Rule rule_;
  ByteCounts counts_;
  FilterPlan plan_;
  double expected_ = 0;  // share of places let through in vain
  FilterTally tally_;
  int plans_ = 0;
};

}  // namespace korvane
