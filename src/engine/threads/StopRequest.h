// A request to end a search early, made from any thread and seen by all of
// the search's threads. Every place a search waits subscribes to it once, for
// as long as it lives: the request wakes each of them by itself, so that no
// part of the search has to be woken by hand in a tear-down, and none has to
// look now and then. (Not std::stop_token with condition_variable_any: with
// the MinGW-w64 runtime a callback's end waits on a semaphore that misses its
// release at times, and a stop hung the search under Wine.)
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace korvane {

class StopRequest {
 public:
  // While it lives, `onStop` is called once the request is made (at once,
  // when it already is), on the thread that makes it. A wait's subscription
  // takes the wait's lock and notifies: its waiter, which reads Requested()
  // under that lock, then cannot miss the request.
  class Subscription {
   public:
    Subscription(const StopRequest& request, std::function<void()> onStop);
    // Waits for an `onStop` being called on another thread.
    ~Subscription();
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

   private:
    friend class StopRequest;
    const StopRequest& request_;
    const std::function<void()> onStop_;
  };

  StopRequest() = default;
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;

  // Never under the lock of a wait that subscribed. Returns once every
  // subscription has been called, whichever thread made the request first.
  void Request();
  bool Requested() const { return requested_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> requested_{false};
  mutable std::mutex mutex_;  // the subscriptions, and the calls of their onStop
  mutable std::vector<Subscription*> subscriptions_;
};

}  // namespace korvane
