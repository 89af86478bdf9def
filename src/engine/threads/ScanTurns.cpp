#include "engine/threads/ScanTurns.h"

namespace korvane {

bool ScanTurns::Take() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiting_;
  freed_.wait(lock, stop_, [&] { return free_ > 0; });
  --waiting_;
  if (stop_.stop_requested()) return false;
  --free_;
  return true;
}

void ScanTurns::Give() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++free_;
  if (waiting_ > 0) freed_.notify_one();
}

}  // namespace korvane
