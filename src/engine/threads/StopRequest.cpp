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
  std::lock_guard<std::mutex> lock(mutex_);
  if (requested_.exchange(true, std::memory_order_acq_rel)) return;
  for (Subscription* subscription : subscriptions_) subscription->onStop_();
  subscriptions_.clear();
}

}  // namespace korvane
