#include "engine/threads/SearchThreads.h"

#include <utility>

#include "engine/threads/KeptThreads.h"

namespace korvane {

void SearchThreads::RequestStop() {
  stoppedEarly_.store(true, std::memory_order_release);
  stopping_.Request();
}

bool SearchThreads::Start(std::function<void()> body) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ending_) return false;
  {
    std::lock_guard<std::mutex> counting(running_->mutex);
    ++running_->bodies;
  }
  try {
    KeptThreads::Of(start_).Run([running = running_, body = std::move(body)]() mutable {
      // Counted as ended however the body leaves (a start of the program's
      // own may catch what it throws), and after what it holds has gone:
      // End may return at once.
      struct Ended {
        ~Ended() {
          body = nullptr;
          std::lock_guard<std::mutex> counting(running->mutex);
          if (--running->bodies == 0) running->ended.notify_all();
        }
        std::function<void()>& body;
        Running* running;
      } ended{body, running.get()};
      body();
    });
  } catch (...) {
    std::lock_guard<std::mutex> counting(running_->mutex);
    --running_->bodies;
    throw;
  }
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
  // No body is added once ending_ is set.
  std::unique_lock<std::mutex> counting(running_->mutex);
  running_->ended.wait(counting, [this] { return running_->bodies == 0; });
}

}  // namespace korvane
