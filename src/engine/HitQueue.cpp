/*
 * Passes hits between threads in batches, swapped out whole under the lock.
 */
#include "HitQueue.h"

#include <utility>

namespace korvane {

void HitQueue::Add(const SearchHit& hit) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Room is checked before adding, so one hit may overshoot the capacity, however large.
  taken_.wait(lock, [&] { return abandoned_ || pending_.Bytes() < capacity_; });
  if (!abandoned_) pending_.Add(hit);
}

HitChunk HitQueue::Take() {
  HitChunk taken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::swap(taken, pending_);
  }
  taken_.notify_all();
  return taken;
}

void HitQueue::Abandon() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
  }
  taken_.notify_all();
}

}  // namespace korvane
