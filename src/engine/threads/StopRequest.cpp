#include "engine/threads/StopRequest.h"

#include <algorithm>

namespace korvane {

StopRequest::Subscription::Subscription(const StopRequest& request, std::function<void()> onStop)
    : request_(request), onStop_(std::move(onStop)) {
  std::lock_guard<std::mutex> lock(request_.mutex_);
  if (request_.Requested()) {
    onStop_();
  } else {
    request_.subscriptions_.push_back(this);
  }
}

StopRequest::Subscription::~Subscription() {
  std::lock_guard<std::mutex> lock(request_.mutex_);
  std::erase(request_.subscriptions_, this);
}

void StopRequest::Request() {
  // Seen by every thread before any wait is woken: a thread about to open a
  // file sees it at once, whatever the wakes cost.
  const bool already = requested_.exchange(true, std::memory_order_acq_rel);
  // A later request, on another thread, returns only once the first has
  // called every subscription: a search's tear-down that joins its threads
  // after its own request must not find a part of it still unstopped.
  std::lock_guard<std::mutex> lock(mutex_);
  if (already) return;
  for (Subscription* subscription : subscriptions_) subscription->onStop_();
  subscriptions_.clear();
}

}  // namespace korvane
