// Hits handed from the thread that runs a search to a thread that takes them
// now and then in batches (the window's). Chunks go in and come out whole,
// one lock each. It holds about `capacity` bytes at most: a search that finds
// hits faster than they are taken waits, until the search's stop is requested.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "engine/hits/HitChunk.h"
#include "engine/hits/HitSink.h"
#include "engine/threads/StopRequest.h"

namespace korvane {

class HitQueue final : public HitSink {
 public:
  // `stop` is the search's and must outlive the queue.
  explicit HitQueue(const StopRequest& stop, size_t capacity = 4u << 20);

  // Both wait while the queue is full, unless the stop has been requested;
  // hits added after that are dropped.
  void Add(const SearchHit& hit) override;
  void AddChunk(HitChunk&& chunk) override;
  // Everything added since the last call, in order.
  std::deque<HitChunk> Take();

 private:
  // Waits for room; false when the stop has been requested.
  bool WaitForRoom(std::unique_lock<std::mutex>& lock);

  const StopRequest& stop_;
  const size_t capacity_;
  std::mutex mutex_;
  std::condition_variable taken_;
  std::deque<HitChunk> pending_;
  size_t pendingBytes_ = 0;
  const StopRequest::Subscription wake_;  // a wait for room, once the stop is requested
};

}  // namespace korvane
