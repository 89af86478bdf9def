// A request to end a search early, made from any thread and seen by all of
// the search's threads. A request may follow another: it then counts as made
// as soon as that one is, so that a part of the search reads one state for
// "end now", whoever asked.
#pragma once

#include <atomic>

namespace korvane {

class StopRequest {
 public:
  StopRequest() = default;
  // Also made whenever `followed` is; `followed` must outlive this request.
  explicit StopRequest(const StopRequest* followed) : followed_(followed) {}
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;

  void Request() { requested_.store(true, std::memory_order_relaxed); }
  bool Requested() const {
    return requested_.load(std::memory_order_relaxed) ||
           (followed_ != nullptr && followed_->Requested());
  }

 private:
  std::atomic<bool> requested_{false};
  const StopRequest* const followed_ = nullptr;
};

}  // namespace korvane
