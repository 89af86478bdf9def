/*
 * Keeps the count of free turns under one mutex; Take sleeps until Give or Close changes what it
 * waits for.
 */
#include "engine/threads/ScanTurns.h"

namespace korvane {

bool ScanTurns::Take() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiting_;
  freed_.wait(lock, [&] { return closed_ || free_ > 0; });
  --waiting_;
  // Closing wins even when a turn is free.
  if (closed_) return false;
  --free_;
  return true;
}

void ScanTurns::Give() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++free_;
  // Take counts itself under this same mutex before it sleeps, so no waiter is missed.
  if (waiting_ > 0) freed_.notify_one();
}

void ScanTurns::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  freed_.notify_all();
}

}  // namespace korvane
