/*
 * Passes chunks of hits between threads through one deque under a mutex, with a byte count that
 * makes the adding side wait until a take empties it.
 */
#include "engine/hits/HitQueue.h"

#include <utility>

namespace korvane {

HitQueue::HitQueue(const StopRequest& stop, size_t capacity)
    : stop_(stop), capacity_(capacity), wake_(stop, [this] {
        // Without the lock, the stop could fall between a waiter's check and its sleep, and the
        // wake-up would be lost.
        std::lock_guard<std::mutex> lock(mutex_);
        taken_.notify_all();
      }) {}

bool HitQueue::WaitForRoom(std::unique_lock<std::mutex>& lock) {
  // The size of what comes is not checked, so a chunk larger than the capacity still gets in.
  taken_.wait(lock, [&] { return stop_.Requested() || pendingBytes_ < capacity_; });
  return !stop_.Requested();
}

void HitQueue::Add(const SearchHit& hit) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!WaitForRoom(lock)) return;
  if (pending_.empty()) pending_.emplace_back();
  HitChunk& last = pending_.back();
  const size_t before = last.Bytes();
  last.Add(hit);
  pendingBytes_ += last.Bytes() - before;
}

void HitQueue::AddChunk(HitChunk&& chunk) {
  if (chunk.Empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  if (!WaitForRoom(lock)) return;
  // Counted before the move, which may leave the chunk empty.
  pendingBytes_ += chunk.Bytes();
  pending_.push_back(std::move(chunk));
}

std::deque<HitChunk> HitQueue::Take() {
  std::deque<HitChunk> taken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    taken.swap(pending_);
    pendingBytes_ = 0;
  }
  taken_.notify_all();
  return taken;
}

}  // namespace korvane
