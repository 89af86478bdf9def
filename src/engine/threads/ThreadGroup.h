// Threads joined together: the owner tells them all to end, then joins them
// before anything they use goes. Threads may be started from any thread, as
// long as the owner serialises the starts with its telling them to end (a
// start after that would be joined too late).
#pragma once

#include <thread>
#include <utility>
#include <vector>

namespace korvane {

class ThreadGroup {
 public:
  explicit ThreadGroup(size_t most) { threads_.reserve(most); }
  ~ThreadGroup() { JoinAll(); }
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  template <typename Body>
  void Start(Body&& body) {
    threads_.emplace_back(std::forward<Body>(body));
  }
  void JoinAll() {
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  std::vector<std::thread> threads_;
};

}  // namespace korvane
