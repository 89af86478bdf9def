/*
 * Refits a filter plan to the text by feedback. Callers run BeforeText, search with the plan and
 * tally, then call AfterText, which judges the result. Byte counts carry over between choices;
 * without positions, the matcher's default plan stays.
 */
#include "engine/find/AdaptiveFilter.h"

#include <algorithm>

namespace korvane {

AdaptiveFilter::AdaptiveFilter(const Matcher& matcher, const Rule& rule)
    : positions_(matcher.FilterPositions()), rule_(rule), plan_(matcher.DefaultPlan()) {}

void AdaptiveFilter::BeforeText(const char* text, size_t length) {
  if (positions_ && plans_ == 0 && length > 0) Choose(text, length);
}

void AdaptiveFilter::AfterText(const char* text, size_t length) {
  if (!positions_) return;
  tally_.bytes += length;
  const double wasted = static_cast<double>(tally_.candidates);
  // With the default rule and an expected share of 0.001, 16384 bytes allow about 65.5 candidates
  // in vain, so the 66th brings a new choice.
  if (tally_.candidates >= rule_.minWasted &&
      wasted > rule_.overExpected * expected_ * static_cast<double>(tally_.bytes)) {
    const FilterPlan before = plan_;
    const double seen = wasted / static_cast<double>(tally_.bytes);
    Choose(text, length);
    if (plan_ == before) expected_ = std::max(expected_, seen);
    tally_ = {};
  } else if (tally_.bytes >= rule_.windowBytes) {
    tally_ = {};
  }
}

void AdaptiveFilter::Choose(const char* text, size_t length) {
  // The end of the text: its start may be the carried end of the text before.
  const size_t sample = std::min(length, rule_.sampleBytes);
  counts_.Add(text + length - sample, sample);
  plan_ = ChooseFilterPlan(*positions_, counts_);
  expected_ = PassShare(*positions_, plan_, counts_);
  ++plans_;
}

}  // namespace korvane
