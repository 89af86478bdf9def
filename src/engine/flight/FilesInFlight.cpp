#include "engine/flight/FilesInFlight.h"

#include <algorithm>

namespace korvane {

FilesInFlight::FilesInFlight(unsigned threads, unsigned most, bool fixed, std::stop_token stop)
    : threads_(std::max(threads, 1u)), most_(std::max(most, 1u)) {
  // As many files as scanning threads at first: what a search from memory
  // wants, and no worse than one file at a time elsewhere.
  if (!fixed) climb_.emplace(std::min(threads_, most_), most_);
  if (most_ > threads_) turns_.emplace(threads_, std::move(stop));
}

bool FilesInFlight::Finished(uint64_t bytes, size_t files) {
  --open_;
  if (!climb_) return false;
  const unsigned before = climb_->Limit();
  // The files of a batch end together; the bytes go with the first.
  const ThroughputClimb::Time now = Clock::now() - start_;
  for (size_t i = 0; i < files; ++i) climb_->Finished(now, i == 0 ? bytes : 0);
  return climb_->Limit() > before;
}

}  // namespace korvane
