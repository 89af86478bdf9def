/*
 * Counts free turns under one mutex; a stop wakes every waiter, which then leaves without a turn.
 */
#include "engine/threads/ScanTurns.h"

namespace korvane {

ScanTurns::ScanTurns(unsigned turns, const StopRequest& stop)
    : stop_(stop), free_(turns), wake_(stop, [this] {
        // Without the mutex, the wake-up could fall between a waiter's check and its sleep, and be
        // lost.
        std::lock_guard<std::mutex> lock(mutex_);
        freed_.notify_all();
      }) {}

bool ScanTurns::Take() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiting_;
  freed_.wait(lock, [&] { return stop_.Requested() || free_ > 0; });
  --waiting_;
  if (stop_.Requested()) return false;
  --free_;
  return true;
}

void ScanTurns::Give() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++free_;
  if (waiting_ > 0) freed_.notify_one();
}

}  // namespace korvane
