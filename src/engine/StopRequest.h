// A request to end a search early, made from any thread and seen by all of
// the search's threads.
#pragma once

#include <atomic>

namespace korvane {

class StopRequest {
 public:
  void Request() { requested_.store(true, std::memory_order_relaxed); }
  bool Requested() const { return requested_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> requested_{false};
};

}  // namespace korvane
