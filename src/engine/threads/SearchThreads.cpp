#include "engine/threads/SearchThreads.h"

namespace korvane {

void SearchThreads::RequestStop() {
  stoppedEarly_.store(true, std::memory_order_release);
  stopping_.Request();
}

bool SearchThreads::Start(std::function<void()> body) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ending_) return false;
  threads_.push_back(start_ ? start_(std::move(body)) : std::thread(std::move(body)));
  return true;
}

void SearchThreads::End() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  // Outside the lock: a thread that starts another holds a lock of its own
  // part, which the stop's wake-ups take.
  stopping_.Request();
  // No thread is added once ending_ is set.
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

}  // namespace korvane
