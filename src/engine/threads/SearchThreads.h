// Every thread of one search, and the one stop they all follow: the search's
// parts start their threads here, every wait of theirs ends on Stopping(),
// and End waits for them all in one place. A start once the end has begun is
// refused, so no thread is started that End would not wait for. The threads
// themselves are kept for the next search (KeptThreads): End waits for what
// the search gave them to end, not for the threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/threads/StopRequest.h"

namespace korvane {

// Starts a thread, or throws std::system_error as std::thread does.
using ThreadStart = std::thread (*)(std::function<void()> body);

class SearchThreads {
 public:
  // `start` (if any) starts each thread in place of std::thread's own: a
  // program may see its threads refused.
  explicit SearchThreads(ThreadStart start = nullptr) : start_(start) {}
  ~SearchThreads() { End(); }
  SearchThreads(const SearchThreads&) = delete;
  SearchThreads& operator=(const SearchThreads&) = delete;

  // What every wait of the search ends on: made by RequestStop or by End.
  const StopRequest& Stopping() const { return stopping_; }
  // From any thread: the search ends early, and says so (StoppedEarly).
  void RequestStop();
  bool StoppedEarly() const { return stoppedEarly_.load(std::memory_order_acquire); }

  // Runs `body` on a thread of its own. False, starting nothing, once the end
  // has begun; throws std::system_error when no thread can be started.
  bool Start(std::function<void()> body);
  // The owner's, before anything the threads use goes: ends every wait and
  // waits until every body started has returned; again, it does nothing.
  void End();

 private:
  const ThreadStart start_;
  StopRequest stopping_;
  std::atomic<bool> stoppedEarly_{false};
  std::mutex mutex_;  // the starts, against the end
  bool ending_ = false;
  // The bodies started and not yet returned. Shared with each of them: the
  // last one's count may be the last thing it does before End returns.
  struct Running {
    std::mutex mutex;
    std::condition_variable ended;
    unsigned bodies = 0;
  };
  const std::shared_ptr<Running> running_ = std::make_shared<Running>();
};

}  // namespace korvane
