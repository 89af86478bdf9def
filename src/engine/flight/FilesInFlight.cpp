#include "engine/flight/FilesInFlight.h"

#include <algorithm>

namespace korvane {

FilesInFlight::FilesInFlight(unsigned threads, unsigned most, bool fixed)
    : threads_(std::max(threads, 1u)), most_(std::max(most, 1u)) {
  // As many files as scanning threads at first: what a search from memory
  // wants, and no worse than one file at a time elsewhere.
  if (!fixed) climb_.emplace(std::min(threads_, most_), most_);
  if (most_ > threads_) turns_.emplace(threads_);
}

bool FilesInFlight::Finished(uint64_t bytes) {
  --open_;
  if (!climb_) return false;
  const unsigned before = climb_->Limit();
  climb_->Finished(Clock::now() - start_, bytes);
  return climb_->Limit() > before;
}

}  // namespace korvane
