// The filter plans a finder can be given: every pair of the offsets its loops
// can test, or, for long search texts, its default plan and a few others; and
// the rule that has a scanner choose its plan afresh after every block.
#pragma once

#include <random>
#include <vector>

#include "engine/find/AdaptiveFilter.h"
#include "engine/find/FilterPlan.h"

namespace korvane::test {

inline std::vector<FilterPlan> PlansToTry(const PositionBytes& positions, FilterPlan defaultPlan,
                                          std::mt19937& random) {
  std::vector<size_t> testable;
  for (size_t i = 0; i < positions.size(); ++i) {
    if (!positions[i].empty()) testable.push_back(i);
  }
  std::vector<FilterPlan> plans{defaultPlan};
  if (testable.size() <= 8) {
    for (size_t first : testable) {
      for (size_t second : testable) plans.push_back({first, second});
    }
  } else {
    auto any = [&] {
      return testable[std::uniform_int_distribution<size_t>(0, testable.size() - 1)(random)];
    };
    for (int n = 0; n < 12; ++n) plans.push_back({any(), any()});
  }
  return plans;
}

// A filter rule that plans afresh after every block, whatever the filter let
// through: a block size then puts a new plan at every block end.
inline AdaptiveFilter::Rule ReplanEveryBlock() {
  AdaptiveFilter::Rule rule;
  rule.minWasted = 0;
  rule.overExpected = -1;
  rule.sampleBytes = 64;  // a short sample: the plan then changes often
  return rule;
}

}  // namespace korvane::test
