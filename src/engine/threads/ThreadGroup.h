// Threads joined together: the owner tells them all to end, then joins them
// before anything they use goes. Threads may be started from any thread, as
// long as the owner serialises the starts with its telling them to end (a
// start after that would be joined too late).
#pragma once

#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace korvane {

// Starts a thread, or throws std::system_error as std::thread does.
using ThreadStart = std::thread (*)(std::function<void()> body);

class ThreadGroup {
 public:
  // `start` (if any) starts each thread in place of std::thread's own: a
  // program may see its threads refused.
  explicit ThreadGroup(size_t most, ThreadStart start = nullptr) : start_(start) {
    threads_.reserve(most);
  }
  ~ThreadGroup() { JoinAll(); }
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  template <typename Body>
  void Start(Body&& body) {
    if (start_) {
      threads_.push_back(start_(std::function<void()>(std::forward<Body>(body))));
    } else {
      threads_.emplace_back(std::forward<Body>(body));
    }
  }
  void JoinAll() {
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  const ThreadStart start_;
  std::vector<std::thread> threads_;
};

}  // namespace korvane
